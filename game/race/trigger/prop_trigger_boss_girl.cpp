/*
 * Runs the countdown that opens a boss race, timed by the events of an animation clip. Begin
 * stores the callback and sets the start trigger; the clip then reaches PostMsg and End by method
 * name, and End's routine posts the last message, runs the callback and later hides the figure.
 * Without an animator, Begin goes to End directly.
 */
#include "game/race/trigger/prop_trigger_boss_girl.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/fields.h"
#include "game/framework/notifacition_manager.h"

namespace RaceGame::Trigger {

namespace {

engine::AnimationEvent Call(float time, const char* method) {
  engine::AnimationEvent e;
  e.time = time;
  e.functionName = method;
  return e;
}

engine::AnimationEvent CallInt(float time, const char* method, int value) {
  engine::AnimationEvent e = Call(time, method);
  e.argument.kind = engine::CallArgument::Kind::Int;
  e.argument.intValue = value;
  return e;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> PropTrigger_BossGirl::CountDownController() {
  // Built once, on first use; later calls share the same const controller.
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto c = std::make_shared<engine::AnimatorController>("BossGirl");
    c->AddParameter(kStartTrigger, engine::AnimatorParameterType::Trigger);
    // The numbers are one second apart: 3 at 0.5 s, 2 at 1.5 s, 1 at 2.5 s, then End at 3.5 s. The
    // methods are named by plain strings, so renaming one means changing it here as well.
    c->AddClip(engine::AnimationClip::Make(
        "CountDown", kClipEnd, false,
        {Call(0.0f, "BeginCountDown"), CallInt(kShow3, "PostMsg", 3), CallInt(kShow2, "PostMsg", 2),
         CallInt(kShow1, "PostMsg", 1), Call(kClipEnd, "End")}));
    c->AddState({"Idle", "", 1.0f, ""});
    c->AddState({"CountDown", "CountDown", 1.0f, ""});
    c->AddTransition({"Idle", "CountDown", kStartTrigger});
    c->SetDefaultState("Idle");
    return c;
  }();
  return controller;
}

void PropTrigger_BossGirl::Awake() {
  if (!girl) girl = GetComponent<engine::Animator>();
  engine::Animator* a = girl.Get();
  if (a != nullptr && !a->runtimeAnimatorController()) a->SetController(CountDownController());
}

void PropTrigger_BossGirl::Begin(std::function<void()> _callback) {
  // Stored before anything can reach End, which runs within this very call when there is no
  // animator.
  callback = std::move(_callback);
  engine::Animator* a = girl.Get();
  if (a == nullptr) {
    engine::Log::Error("PropTrigger_BossGirl on " + gameObject().name() +
                       ": field girl: no animator, the race starts without the countdown");
    End();
    return;
  }
  a->SetTrigger(kStartTrigger);
}

void PropTrigger_BossGirl::PostMsg(int snd) {
  TarnFramework::Core::NotifacitionManager::Post(TarnFramework::Core::NotifyType::Msg_GameUiCmd,
                                                 TarnFramework::Core::NotifySender(this), "CountDown", snd);
}

void PropTrigger_BossGirl::End() {
  StartRoutine(EndRoutine());
}

engine::Routine PropTrigger_BossGirl::EndRoutine() {
  // The 0 and the callback come before the wait, so the race starts at once and only the hiding is
  // delayed.
  PostMsg(0);
  if (callback) callback();
  co_await engine::WaitMs(kHideDelayMs);
  gameObject().SetActive(false);
}

void PropTrigger_BossGirl::Fields(engine::Fields& f) {
  f.Field("girl", girl);
}

}  // namespace RaceGame::Trigger

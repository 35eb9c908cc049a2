// The engine sound: its layers follow the share of the speed cap (the rush's pitch from 1 to 1.5,
// the layers cross-fading over the rev range), it plays, fades out, stops and mutes as a race
// needs; and the mixers it is built from.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene_loader.h"
#include "game/audio/sound_mixer.h"
#include "game/audio/sound_mixer_group.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/sound_control.h"
#include "rider_test_support.h"

namespace RaceGame::Moto::rider_test {
namespace {

using Audio::SoundMixer;
using Audio::SoundMixerGroupNode;
using Audio::SoundMixerNode;
using engine::AnimationCurve;

// Builds the sound by hand: a root with the SoundControl, a child "Engine" mixing two layers and a
// child "Speed" mixing one. Tests drive the control and read the results from the audio sources,
// so the whole path from speed share to volume is covered.
class EngineSoundTest : public RiderWorldTest {
 protected:
  // Plain pointers to components on the runtime's objects, filled by SetUp before a test body
  // runs.
  SoundControl* sound = nullptr;
  SoundMixer* engineMix = nullptr;
  SoundMixer* speedMix = nullptr;
  engine::AudioSource* low = nullptr;   // engine note at low revs
  engine::AudioSource* high = nullptr;  // engine note at high revs
  engine::AudioSource* rush = nullptr;  // rush of speed

  // The clip loops, so a layer that is no longer playing was stopped; it cannot simply have run
  // out during a long RunSeconds.
  engine::AudioSource* Layer(engine::Transform& parent, const std::string& name) {
    engine::GameObject* go = runtime.CreateGameObject(name, &parent);
    auto* source = go->AddComponent<engine::AudioSource>();
    source->SetClip(engine::AudioClip::Make(name, 2.0f));
    source->SetLoop(true);
    return source;
  }

  // The node goes on the same object as its source. Its volume is the base volume times the curve,
  // read at the position inside the group's range.
  SoundMixerNode* Node(engine::AudioSource* source, float baseVolume, AnimationCurve curve) {
    auto* node = source->gameObject().AddComponent<SoundMixerNode>();
    node->baseVolume = baseVolume;
    node->curve = std::move(curve);
    return node;
  }

  // The groups and the mixer's curve are filled in before Init. Tests can then call Logic at once,
  // without ticking the runtime first.
  void SetUp() override {
    engine::GameObject* root = runtime.CreateGameObject("EngineSound");
    engine::GameObject* e = runtime.CreateGameObject("Engine", &root->transform());
    low = Layer(e->transform(), "EngineLow");
    high = Layer(e->transform(), "EngineHigh");
    engineMix = e->AddComponent<SoundMixer>();
    // Low revs fade out over the first 60 %, high revs fade in over the last 60 %.
    engineMix->groupNode.push_back(
        {0.0f, 0.6f, AnimationCurve(), Node(low, 1.0f, AnimationCurve::Linear(0, 1, 1, 0))});
    // Between 0.4 and 0.6 both layers sound. At a share of 0.5 the low one is 0.5 / 0.6 = 5/6
    // through its range and falls to 1/6, while the high one is 0.1 / 0.6 = 1/6 through and
    // reaches 0.8 / 6. The empty curve passes the position through unchanged.
    engineMix->groupNode.push_back({0.4f, 1.0f, AnimationCurve(), Node(high, 0.8f, AnimationCurve())});
    engineMix->Init();

    engine::GameObject* s = runtime.CreateGameObject("Speed", &root->transform());
    rush = Layer(s->transform(), "Rush");
    speedMix = s->AddComponent<SoundMixer>();
    speedMix->groupNode.push_back({0.0f, 1.0f, AnimationCurve(), Node(rush, 0.5f, AnimationCurve())});
    // This curve multiplies the node's own volume, so the share counts twice: at 0.5 the rush has
    // 0.5 x 0.6 x 0.5 = 0.15.
    speedMix->curve = AnimationCurve::Linear(0, 0.2f, 1, 1);  // the rush's loudness over the speed
    speedMix->Init();

    sound = root->AddComponent<SoundControl>();
    sound->Engine = engineMix;
    sound->Speed = speedMix;
  }
};

// One share of the speed cap and what the three sources must show for it. The share may exceed 1.
struct PitchCase {
  float p;
  float pitch;       // of the rush
  float rushVolume;  // 0.5 base x (0.2 + 0.8 p) x p
  float lowVolume;
  float highVolume;
};

class EnginePitchTest : public EngineSoundTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(EnginePitchTest, TheRushesPitchAndTheLayersFollowTheShareOfTheSpeedCap) {
  const PitchCase c = GetParam();
  sound->Logic(c.p);
  EXPECT_NEAR(rush->pitch(), c.pitch, 1e-5f);
  EXPECT_NEAR(rush->volume(), c.rushVolume, 1e-5f);
  EXPECT_NEAR(low->volume(), c.lowVolume, 1e-5f);
  EXPECT_NEAR(high->volume(), c.highVolume, 1e-5f);
  // The engine note keeps its own pitch: only the rush rises.
  EXPECT_FLOAT_EQ(low->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(high->pitch(), 1.0f);
  // The mixers keep the share as given, even 1.3. Only the pitch and the volumes worked out from
  // it stop at the top.
  EXPECT_FLOAT_EQ(speedMix->percent, c.p);
  EXPECT_FLOAT_EQ(engineMix->percent, c.p);
}

// For 0.3 the low layer is halfway through its range of 0 to 0.6, giving 0.5. The high layer
// starts at 0.4 and is still silent, and the rush has 0.5 x 0.44 x 0.3 = 0.066.
INSTANTIATE_TEST_SUITE_P(
    Speeds, EnginePitchTest,
    ::testing::Values(PitchCase{0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                      PitchCase{0.3f, 1.15f, 0.5f * 0.44f * 0.3f, 0.5f, 0.0f},
                      PitchCase{0.5f, 1.25f, 0.5f * 0.6f * 0.5f, 1.0f / 6.0f, 0.8f / 6.0f},
                      PitchCase{1.0f, 1.5f, 0.5f, 0.0f, 0.8f},
                      // Nitro lifts the speed past the cap: the pitch and the layers stay at the top.
                      PitchCase{1.3f, 1.5f, 0.5f * 1.0f * 1.0f, 0.0f, 0.8f}));

// This overload takes its share from SpeedPercent. The second, lower value shows that the pitch
// comes down again: 1 + 0.5 x 0.1 = 1.05.
TEST_F(EngineSoundTest, TheSoundFollowsTheDriveModelsShareOfItsCap) {
  auto* drive = runtime.CreateGameObject("Moto")->AddComponent<MotoDriveControl>();
  drive->SpeedPercent = 0.5f;
  sound->Logic(*drive);
  EXPECT_NEAR(rush->pitch(), 1.25f, 1e-5f);
  drive->SpeedPercent = 0.1f;
  sound->Logic(*drive);
  EXPECT_NEAR(rush->pitch(), 1.05f, 1e-5f);
}

// The share of 0.8 comes first so that the idle values must be set by the NaN call and cannot be
// left over from the start. NaN fails every comparison, so a plain clamp would let it through into
// pitch and volume.
TEST_F(EngineSoundTest, AShareThatIsNotANumberIdlesTheSound) {
  sound->Logic(0.8f);
  sound->Logic(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(rush->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(low->volume(), 1.0f);
  EXPECT_FLOAT_EQ(speedMix->percent, 0.0f);
  EXPECT_TRUE(std::isfinite(speedMix->volume));
  sound->Logic(std::numeric_limits<float>::infinity());  // a speed over a cap of 0: the top
  EXPECT_FLOAT_EQ(rush->pitch(), 1.5f);
}

// Stop(0.35) fades for 0.35 s and then keeps the silent sources running for another 0.35 s, so
// they stop at 0.7 s. The checks fall at 0.2 s (partly faded), 0.45 s (silent but playing) and
// 0.75 s (stopped).
TEST_F(EngineSoundTest, PlayStartsEveryLayerAndAFadingStopSilencesThenStopsThem) {
  sound->Play();
  for (auto* s : {low, high, rush}) EXPECT_TRUE(s->isPlaying()) << s->name();
  sound->Logic(0.5f);
  const float before = high->volume();
  // The fade can only be seen on a layer that is audible. At 0.5 the high layer has 0.8 / 6, about
  // 0.13.
  ASSERT_GT(before, 0.0f);
  sound->Stop(0.35f);
  runtime.RunSeconds(0.2);
  EXPECT_LT(high->volume(), before);
  EXPECT_GT(high->volume(), 0.0f);
  runtime.RunSeconds(0.25);  // faded out, still running out its last moment
  for (auto* s : {low, high, rush}) {
    EXPECT_FLOAT_EQ(s->volume(), 0.0f) << s->name();
    EXPECT_TRUE(s->isPlaying()) << s->name();
  }
  runtime.RunSeconds(0.3);  // 0.35 s after the fade
  for (auto* s : {low, high, rush}) EXPECT_FALSE(s->isPlaying()) << s->name();
}

TEST_F(EngineSoundTest, AStopWithoutFadeIsAtOnceAndAPlayCancelsAFadingStop) {
  sound->Play();
  // A fade of 0 stops the sources inside the call; no time passes before the check.
  sound->Stop(0.0f);
  for (auto* s : {low, high, rush}) EXPECT_FALSE(s->isPlaying()) << s->name();

  sound->Play();
  sound->Logic(0.5f);
  sound->Stop(0.35f);
  runtime.RunSeconds(0.1);
  sound->Play();  // the next race starts before the old stop came due
  sound->Logic(0.5f);
  // The old stop was due 0.7 s after its call. This wait runs well past that, so a stop left
  // pending would silence the new race's sound.
  runtime.RunSeconds(1.0);
  for (auto* s : {low, high, rush}) EXPECT_TRUE(s->isPlaying()) << s->name();
  EXPECT_NEAR(high->volume(), 0.8f / 6.0f, 1e-5f) << "the old fade no longer pulls the volume down";
}

// SetMute must reach all three layers, but Mute reads only the rush. The two agree only as long as
// both mixers are set together.
TEST_F(EngineSoundTest, MuteSetsBothMixersAndReadsTheRush) {
  sound->Play();
  EXPECT_FALSE(sound->Mute());
  sound->SetMute(true);
  EXPECT_TRUE(sound->Mute());
  for (auto* s : {low, high, rush}) EXPECT_TRUE(s->mute()) << s->name();
  sound->SetMute(false);
  for (auto* s : {low, high, rush}) EXPECT_FALSE(s->mute()) << s->name();
  rush->SetMute(true);  // the rush alone decides what Mute reads
  EXPECT_TRUE(sound->Mute());
}

// Speed and Engine are unset here, so each call has to cope with null mixers. The run of 1 s gives
// a delayed stop time to come due.
TEST_F(EngineSoundTest, ASoundControlWithoutMixersDoesNothing) {
  auto* bare = runtime.CreateGameObject("Bare")->AddComponent<SoundControl>();
  bare->Play();
  bare->Logic(0.5f);
  bare->SetMute(true);
  EXPECT_FALSE(bare->Mute());
  bare->Stop(0.35f);
  runtime.RunSeconds(1.0);
  // The fixture's own layers were never started, so the bare control must not have reached them.
  EXPECT_FALSE(low->isPlaying());
}

TEST_F(EngineSoundTest, ABlendSharesTwoLayersAndAGroupSoundsOnlyItsSelectedMixer) {
  engine::GameObject* holder = runtime.CreateGameObject("Blend");
  auto* blend = holder->AddComponent<Audio::SoundMixerBlend>();
  blend->left = low->gameObject().GetComponent<SoundMixerNode>();
  blend->right = high->gameObject().GetComponent<SoundMixerNode>();
  blend->SetBlend(0.25f);
  EXPECT_FLOAT_EQ(blend->blend(), 0.25f);
  // The blend scales the left node by 1 - 0.25 and the right by 0.25, on top of what the mixer
  // gives: low 0.75 x 1/6 = 0.125, high 0.25 x 0.8 / 6, about 0.033.
  engineMix->Lerp(0.5f);
  EXPECT_NEAR(low->volume(), 0.75f / 6.0f, 1e-5f);
  EXPECT_NEAR(high->volume(), 0.25f * 0.8f / 6.0f, 1e-5f);

  auto* group = holder->AddComponent<Audio::SoundMixerGroup>();
  group->mixers = {engineMix, speedMix};
  runtime.Tick();  // its start: everything muted, mixer 0 selected
  EXPECT_FALSE(engineMix->Mute());
  EXPECT_TRUE(speedMix->Mute());
  EXPECT_FALSE(group->Mute());
  // Only the selected mixer receives the share. The other keeps its last one, which is why the
  // engine mixer still reads 0.9 after the switch.
  group->UpdateData(0.9f);
  EXPECT_FLOAT_EQ(engineMix->percent, 0.9f);
  EXPECT_FLOAT_EQ(speedMix->percent, 0.0f);
  group->Select(1);
  EXPECT_TRUE(engineMix->Mute());
  EXPECT_FALSE(speedMix->Mute());
  group->UpdateData(0.4f);
  EXPECT_FLOAT_EQ(speedMix->percent, 0.4f);
  EXPECT_FLOAT_EQ(engineMix->percent, 0.9f);
  // Valid indices are 0 and 1. An index out of range must not mute the current mixer either.
  group->Select(7);  // no such mixer: nothing changes
  EXPECT_EQ(group->SelectId, 1);
  EXPECT_FALSE(speedMix->Mute());
  group->Play();
  EXPECT_TRUE(rush->isPlaying());
  group->Stop(0.0f);
  EXPECT_FALSE(rush->isPlaying());
}

// The references name ids defined further down in the same text. The pitch range differs from the
// default 1 to 1.5, so the test can tell that it was read, and the second speed group has a null
// node on purpose.
constexpr const char* kAuthoredSound = R"({
  "format": 1,
  "objects": [{
    "name": "EngineSound",
    "components": [{"type": "SoundControl", "Speed": {"ref": "speed"}, "Engine": {"ref": "engine"},
                    "pitch": {"left": 0.9, "right": 1.7}}],
    "children": [
      {"id": "engine", "name": "Engine", "components": [
        {"type": "SoundMixer", "groupNode": [{"minInGroup": 0, "maxInGroup": 1, "lerp": {"ref": "note"}}]}],
       "children": [{"id": "note", "name": "Note", "components": [
         {"type": "AudioSource", "loop": true, "playOnAwake": false},
         {"type": "SoundMixerNode", "baseVolume": 0.6, "curve": {"keys": [[0, 0.5], [1, 1]]}}]}]},
      {"id": "speed", "name": "Speed", "components": [
        {"type": "SoundMixer", "curve": {"keys": [[0, 1], [1, 1]]},
         "groupNode": [{"lerp": {"ref": "wind"}}, {"lerp": null}]}],
       "children": [{"id": "wind", "name": "Wind", "components": [
         {"type": "AudioSource", "loop": true, "playOnAwake": false},
         {"type": "SoundMixerNode"}]}]}
    ]
  }]
})";

TEST_F(RiderWorldTest, AnAuthoredEngineSoundLoadsAndFollowsTheSpeed) {
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(kAuthoredSound, "engine_sound.json", nullptr, &roots));
  auto* sound = roots[0]->GetComponent<SoundControl>();
  ASSERT_NE(sound, nullptr);
  EXPECT_FLOAT_EQ(sound->pitch.left, 0.9f);
  EXPECT_FLOAT_EQ(sound->pitch.right, 1.7f);
  ASSERT_NE(sound->Speed.Get(), nullptr);
  EXPECT_EQ(sound->Speed->Length(), 1) << "the empty node is dropped at creation";
  auto* note = roots[0]->transform().Find("Engine/Note")->gameObject().GetComponent<engine::AudioSource>();
  auto* wind = roots[0]->transform().Find("Speed/Wind")->gameObject().GetComponent<engine::AudioSource>();
  // Halfway, the note's curve gives 0.75, times its base of 0.6. The wind's pitch is 0.9 + 0.5 x
  // 0.8 = 1.3, and its volume is the share itself, because the mixer's curve is flat at 1.
  sound->Logic(0.5f);
  EXPECT_NEAR(note->volume(), 0.6f * 0.75f, 1e-5f);
  EXPECT_NEAR(wind->pitch(), 1.3f, 1e-5f);
  EXPECT_NEAR(wind->volume(), 0.5f, 1e-5f);
}

}  // namespace
}  // namespace RaceGame::Moto::rider_test

/*
 * Follows an AudioSource from its settings to the voice it plays, with a SilentAudioBackend that
 * keeps the state of voices for the tests to read. The source passes play, pause and setting
 * changes on, and each runtime frame moves playing voices on by a sixtieth of a second, so times
 * can be worked out from frame counts. Sources are mostly set up on an inactive object, because
 * waking resolves the scene clip and starts play on awake.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    auto b = std::make_unique<SilentAudioBackend>();
    // The raw pointer is taken before the move; the AudioSystem owns the backend from then on, so
    // it is valid only as long as audio is.
    backend = b.get();
    audio = std::make_unique<AudioSystem>(runtime, std::move(b));
    // Keeps expected warnings and errors off the console; the capture still records them.
    Log::SetConsole(false);
  }
  ~AudioSourceTest() override {
    Log::SetConsole(true);
    audio.reset();
  }
  // A source on an inactive object, so its settings are in place before it wakes.
  AudioSource* Make(AudioClipPtr clip, bool playOnAwake = false) {
    GameObject* go = runtime.CreateGameObject("Speaker");
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    s->playOnAwake = playOnAwake;
    go->SetActive(true);
    return s;
  }

  LogCapture capture;
  Runtime runtime;
  SilentAudioBackend* backend = nullptr;
  std::unique_ptr<AudioSystem> audio;
  AudioClipPtr second = AudioClip::Make("Beep", 1.0f, "Sound/Beep");
};

TEST_F(AudioSourceTest, AClipPlaysForItsLengthThenStops) {
  AudioSource* s = Make(second);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  runtime.RunFrames(30);  // each frame moves it on by that frame's time
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
  // After 59 frames the clip stands at about 0.983 s of its 1 s, so it still plays. The next tick
  // takes it to the end, which stops it and sets the time back to 0.
  runtime.RunFrames(29);
  EXPECT_TRUE(s->isPlaying());
  runtime.Tick();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, PitchSetsThePaceAndLoopWraps) {
  AudioSource* fast = Make(second);
  AudioSource* looped = Make(second);
  fast->SetPitch(2.0f);
  looped->SetLoop(true);
  fast->Play();
  looped->Play();
  runtime.RunFrames(16);
  // At pitch 2, sixteen frames cover about 0.533 s of the clip. After 31 frames it would be at
  // 1.033 s, past its end, so it has stopped.
  EXPECT_NEAR(fast->time(), 2.0f * 16.0f / 60.0f, 1e-4f);
  runtime.RunFrames(15);
  EXPECT_FALSE(fast->isPlaying());
  runtime.RunFrames(120);
  EXPECT_TRUE(looped->isPlaying());
  // The looped source has run 16 + 15 + 120 = 151 frames, or 2.517 s, which wraps to 0.517 s in a
  // clip of one second.
  EXPECT_NEAR(looped->time(), std::fmod(151.0f / 60.0f, 1.0f), 1e-3f);
}

TEST_F(AudioSourceTest, SoundRunsOnRealTimeWhileGameTimeStands) {
  AudioSource* s = Make(second);
  s->Play();
  // A time scale of 0 stops game time, yet thirty frames still carry the sound half a second on.
  Time::SetTimeScale(0.0f);
  runtime.RunFrames(30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
}

TEST_F(AudioSourceTest, SettingsReachThePlayingVoiceWithinRange) {
  AudioSource* s = Make(second);
  s->Play();
  s->SetVolume(0.4f);
  s->SetMute(true);
  // Above the range: the voice gets 3, the highest pitch.
  s->SetPitch(7.0f);
  const AudioVoiceSettings* v = backend->SettingsOf(s->voice());
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->volume, 0.4f);
  EXPECT_TRUE(v->mute);
  EXPECT_FLOAT_EQ(v->pitch, 3.0f);
  EXPECT_FALSE(backend->IsAudible(s->voice()));
  s->SetMute(false);
  // Below the range, so it becomes 0. The mute is already off, which leaves the volume alone to
  // make the voice inaudible.
  s->SetVolume(-1.0f);
  EXPECT_EQ(s->volume(), 0.0f);
  EXPECT_FALSE(backend->IsAudible(s->voice()));
  s->SetVolume(1.0f);
  EXPECT_TRUE(backend->IsAudible(s->voice()));
}

TEST_F(AudioSourceTest, PauseKeepsThePlaceAndStopStartsOver) {
  AudioSource* s = Make(second);
  s->Play();
  runtime.RunFrames(13);
  s->Pause();
  // Thirteen frames put this near 0.217 s. The thirty paused frames add nothing, and the six after
  // UnPause add 0.1 s.
  const float at = s->time();
  runtime.RunFrames(30);
  EXPECT_EQ(s->time(), at);
  EXPECT_TRUE(s->isPaused());
  s->UnPause();
  runtime.RunFrames(6);
  EXPECT_NEAR(s->time(), at + 0.1f, 1e-4f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  s->Play();
  runtime.Tick();
  // One tick from the start; had Stop kept the place, this would be about 0.333 s.
  EXPECT_NEAR(s->time(), 1.0f / 60.0f, 1e-5f);
}

TEST_F(AudioSourceTest, PlayOnAwakeUsesTheSceneClipAndDisablingStops) {
  audio->RegisterClip(AudioClip::Make("Engine", 3.0f, "Sound/Engine"));
  GameObject* go = runtime.CreateGameObject("Bike");
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  // A path instead of a clip: it is looked up among the registered clips when the object wakes.
  // playOnAwake is left at its default, which is on.
  s->clipPath.path = "Sound/Engine";
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_EQ(s->clip()->name, "Engine");
  go->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(backend->playingCount(), 0);
  go->SetActive(true);  // plays again when enabled again
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, AMissingSceneClipIsReportedWithTheObjectAndField) {
  GameObject* go = runtime.CreateGameObject("Horn");
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->clipPath.path = "Sound/Nope";
  // A path with no clip does not throw; the source stays silent and an error names the object, the
  // field and the path.
  go->SetActive(true);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(
      capture.Contains(LogLevel::Error, "AudioSource on Horn: field clip: no audio clip at \"Sound/Nope\""));
}

TEST_F(AudioSourceTest, ADisabledSourceRefusesToPlay) {
  AudioSource* s = Make(second);
  s->set_enabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "cannot play while disabled"));
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndStopWithIt) {
  AudioSource* s = Make(second);
  s->SetLoop(true);
  s->Play();
  // Made without a path and never registered: a clip handed over directly needs no lookup.
  const AudioClipPtr crash = AudioClip::Make("Crash", 0.5f);
  s->PlayOneShot(crash, 0.5f);
  s->PlayOneShot(crash);
  EXPECT_EQ(s->oneShotCount(), 2);
  // The loop and two one-shots make three voices, while clip() still names the looped one.
  EXPECT_EQ(backend->playingCount(), 3);
  EXPECT_EQ(s->clip(), second);
  // Forty frames are about 0.667 s, longer than the half-second one-shots.
  runtime.RunFrames(40);
  EXPECT_EQ(backend->playingCount(), 1);  // the one-shots ended, the loop goes on
  s->PlayOneShot(crash);
  s->Stop();
  EXPECT_EQ(backend->playingCount(), 0);
}

TEST_F(AudioSourceTest, TheListenerPausesEverything) {
  AudioSource* s = Make(second);
  s->Play();
  audio->SetListenerPaused(true);
  runtime.RunFrames(30);
  EXPECT_EQ(s->time(), 0.0f);
  EXPECT_FALSE(backend->IsAudible(s->voice()));
  audio->SetListenerPaused(false);
  // Unlike the pause, a listener volume of 0 silences the voice but lets its time run on.
  audio->SetListenerVolume(0.0f);
  runtime.RunFrames(30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
  EXPECT_FALSE(backend->IsAudible(s->voice()));
}

TEST_F(AudioSourceTest, ChangingTheClipStopsThePlayingOne) {
  AudioSource* s = Make(second);
  s->Play();
  // The new clip does not take over the running voice; it waits for its own Play.
  s->SetClip(AudioClip::Make("Other", 2.0f));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(backend->playingCount(), 0);
}

// With no AudioSystem on the runtime, Play has nothing to start a voice with, and the source stays
// stopped at time 0.
TEST(AudioWithoutSystemTest, NothingPlays) {
  Runtime runtime;
  GameObject* go = runtime.CreateGameObject("Speaker");
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(AudioClip::Make("Beep", 1.0f));
  s->Play();
  runtime.RunFrames(3);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

}  // namespace
}  // namespace engine

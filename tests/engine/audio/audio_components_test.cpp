/*
 * Sets up an AudioSource the way a scene does: found by type name in the registry, filled from
 * named field values, then called through methods looked up by name. The object stays inactive
 * until the fields are in, because waking is what acts on them.
 */
#include "engine/audio/audio_components.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/test_field_values.h"

namespace engine {
namespace {

TEST(AudioComponentsTest, AudioSourceReadsItsSceneValuesAndAnswersSceneCalls) {
  RegisterEngineAudioComponents(ComponentRegistry::Instance());
  Runtime runtime;
  AudioSystem audio(runtime);
  // Registered before the object wakes, so that the path in the clip field can be resolved to it.
  audio.RegisterClip(AudioClip::Make("Music", 60.0f, "Sound/Music"));
  const ComponentType* type = ComponentRegistry::Instance().Find("AudioSource");
  ASSERT_NE(type, nullptr);
  GameObject* go = runtime.CreateGameObject("Jukebox");
  go->SetActive(false);
  // The registry hands back the component by its base type, hence the checked cast.
  auto* s = dynamic_cast<AudioSource*>(ComponentRegistry::Instance().Add(*go, *type));
  ASSERT_NE(s, nullptr);
  testing::FieldValues f;
  f.values["clip"] = ResourcePath{"Sound/Music"};
  f.values["volume"] = 2.0f;
  f.values["pitch"] = 1.25f;
  f.values["loop"] = true;
  f.values["playOnAwake"] = false;
  f.values["outputGroup"] = std::string("Music");
  // Copies the values into the component; the volume of 2 is cut to 1 once the object wakes.
  type->fields(*s, f);
  go->SetActive(true);
  EXPECT_EQ(s->volume(), 1.0f);  // brought into range when it wakes
  EXPECT_EQ(s->pitch(), 1.25f);
  EXPECT_TRUE(s->loop());
  EXPECT_EQ(s->outputGroup, "Music");
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_FALSE(s->isPlaying());
  type->FindMethod("Play")->invoke(*s, CallArgument{});
  EXPECT_TRUE(s->isPlaying());
  type->FindMethod("Pause")->invoke(*s, CallArgument{});
  EXPECT_TRUE(s->isPaused());
  type->FindMethod("Stop")->invoke(*s, CallArgument{});
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace engine

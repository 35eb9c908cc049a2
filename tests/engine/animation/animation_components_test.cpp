/*
 * Drives an Animator the way a scene does, through its registered component type: fields are
 * filled from named values and methods are called by name with a CallArgument. The results are
 * then read from the object itself, so the registration has to reach the real members.
 * Registration must come before the type is looked up.
 */
#include "engine/animation/animation_components.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/test_field_values.h"

namespace engine {
namespace {

TEST(AnimationComponentsTest, AnimatorReadsItsSceneValuesAndAnswersSceneCalls) {
  RegisterEngineAnimationComponents(ComponentRegistry::Instance());
  Runtime runtime;
  const ComponentType* type = ComponentRegistry::Instance().Find("Animator");
  ASSERT_NE(type, nullptr);
  GameObject* go = runtime.CreateGameObject("Rider");
  auto* a = dynamic_cast<Animator*>(ComponentRegistry::Instance().Add(*go, *type));
  ASSERT_NE(a, nullptr);
  testing::FieldValues f;
  f.values["speed"] = 0.5f;
  // The enum travels as an int and has to come back as the same enumerator.
  f.values["updateMode"] = static_cast<int>(AnimatorUpdateMode::UnscaledTime);
  f.values["controller"] = ResourcePath{"Anim/Rider"};
  type->fields(*a, f);
  EXPECT_EQ(a->speed, 0.5f);
  EXPECT_EQ(a->updateMode, AnimatorUpdateMode::UnscaledTime);
  EXPECT_EQ(a->controllerPath.path, "Anim/Rider");

  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("go", AnimatorParameterType::Trigger)
      .AddState({"A", "", 1.0f, ""})
      .AddState({"B", "", 1.0f, ""})
      .AddTransition({"A", "B", "go"});
  a->SetController(c);
  CallArgument arg;
  arg.kind = CallArgument::Kind::String;
  arg.stringValue = "go";
  type->FindMethod("SetTrigger")->invoke(*a, arg);
  EXPECT_TRUE(a->GetTrigger("go"));
  // Set early for the Play call below; the pending trigger "go" still takes Advance to B first,
  // and Play then returns to A.
  arg.stringValue = "A";
  a->Advance(0.1f);
  EXPECT_EQ(a->currentStateName(), "B");
  type->FindMethod("Play")->invoke(*a, arg);
  EXPECT_EQ(a->currentStateName(), "A");
}

}  // namespace
}  // namespace engine

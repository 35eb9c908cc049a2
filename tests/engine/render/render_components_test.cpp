/*
 * Loads render components the way a scene does and checks that their fields and callable methods
 * are wired up. Load finds a type by name in the component registry, adds it to an inactive
 * object, passes a FieldValues table through the type's field function and then activates the
 * object. Tests compare the resulting members with the table, and look in the list of visited
 * names for fields they gave no value.
 */
#include "engine/render/render_components.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/test_field_values.h"

namespace engine {
namespace {

using testing::FieldValues;

bool Visited(const FieldValues& f, const std::string& name) {
  return std::find(f.visited.begin(), f.visited.end(), name) != f.visited.end();
}

// The leading :: is needed, since engine::testing would otherwise be found first inside this
// namespace.
class RenderComponentsTest : public ::testing::Test {
 protected:
  // Runs for each test while the registry is shared, so registering the same types again has to
  // work.
  RenderComponentsTest() { RegisterEngineRenderComponents(ComponentRegistry::Instance()); }
  // Made as a scene makes it: by name, on an inactive object, then its fields, then woken.
  template <class T>
  T* Load(const char* typeName, FieldValues& values) {
    // EXPECT with a plain return stands in for ASSERT, which cannot be used in a function that
    // returns a value. Callers check the pointer: it is null for an unknown name or when the
    // component is not a T.
    const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
    EXPECT_NE(type, nullptr) << typeName;
    if (type == nullptr) return nullptr;
    GameObject* go = runtime.CreateGameObject(typeName);
    go->SetActive(false);
    Component* c = ComponentRegistry::Instance().Add(*go, *type);
    type->fields(*c, values);
    go->SetActive(true);
    return dynamic_cast<T*>(c);
  }
  Runtime runtime;
};

TEST_F(RenderComponentsTest, CameraReadsItsSceneValues) {
  FieldValues f;
  // The literal's type matters: the table gives a value only to a field of exactly that type, so
  // 500 without the f would be ignored here.
  f.values["fieldOfView"] = 500.0f;
  f.values["cullingMask"] = 4;
  f.values["orthographic"] = true;
  auto* cam = Load<Camera>("Camera", f);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->fieldOfView(), 179.0f);  // kept within range
  EXPECT_EQ(cam->cullingMask, 4);
  EXPECT_TRUE(cam->orthographic);
  // These have no entry in the table; being visited shows that a scene could set them.
  for (const char* name : {"nearClipPlane", "farClipPlane", "orthographicSize", "depth", "backgroundColor"})
    EXPECT_TRUE(Visited(f, name)) << name;
}

TEST_F(RenderComponentsTest, RenderersReadTheirBoxAsCentreAndSize) {
  FieldValues f;
  f.values["localBounds.center"] = Vector3(0.0f, 1.0f, 0.0f);
  // Size becomes half extents and loses its sign: 6 gives 3, and -2 gives 1.
  f.values["localBounds.size"] = Vector3(6.0f, -2.0f, 2.0f);
  f.values["color"] = Color(1.0f, 0.0f, 0.0f, 0.5f);
  auto* r = Load<MeshRenderer>("MeshRenderer", f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->localBounds.center, Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(r->localBounds.extents, Vector3(3.0f, 1.0f, 1.0f));
  EXPECT_EQ(r->material().color, Color(1.0f, 0.0f, 0.0f, 0.5f));
  FieldValues g;
  // An empty table is enough to create the component, which then keeps its defaults.
  EXPECT_NE(Load<SkinnedMeshRenderer>("SkinnedMeshRenderer", g), nullptr);
}

TEST_F(RenderComponentsTest, ParticleSystemReadsItsSettingsAndAnswersSceneCalls) {
  FieldValues f;
  f.values["rateOverTime"] = 25.0f;
  // The value arrives before the object wakes, so activation must not start the system.
  f.values["playOnAwake"] = false;
  f.values["loop"] = false;
  f.values["maxParticles"] = 7;
  auto* p = Load<ParticleSystem>("ParticleSystem", f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->emission().rateOverTime, 25.0f);
  EXPECT_FALSE(p->loop);
  EXPECT_EQ(p->maxParticles, 7);
  EXPECT_FALSE(p->isPlaying());
  // Looks the method up by name on the component's type and invokes it with an empty argument,
  // without calling Play directly.
  const ComponentMethod* play = p->Type()->FindMethod("Play");
  ASSERT_NE(play, nullptr);
  play->invoke(*p, CallArgument{});
  EXPECT_TRUE(p->isPlaying());
  p->Type()->FindMethod("Stop")->invoke(*p, CallArgument{});
  EXPECT_FALSE(p->isEmitting());
  for (const char* name :
       {"duration", "startLifetime", "simulationSpeed", "useUnscaledTime", "emissionEnabled"})
    EXPECT_TRUE(Visited(f, name)) << name;
}

}  // namespace
}  // namespace engine

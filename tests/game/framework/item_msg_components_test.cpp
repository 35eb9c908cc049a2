// The bus message triggers a level scene wires without code: a volume that posts on entry and a
// solid object that posts on contact.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "framework_test_support.h"
#include "game/framework/item_msg_collider.h"
#include "game/framework/item_msg_trigger.h"
#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core::test {
namespace {

// A snapshot of one event, taken inside the handler so that tests needn't look into the Collision
// afterwards. Cmd and sender must stay the first two members, in this order, because On fills them
// by position.
struct Posted {
  std::string cmd;
  NotifySender sender;
  bool senderWasCollision = false;
  engine::Collider* collisionCollider = nullptr;
};

class ItemMsgComponentsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterItemMsgComponents(engine::ComponentRegistry::Instance());
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd, Delegate());
  }
  // Reverse order of SetUp: the observer leaves while the bus still exists, and physics goes
  // before the runtime it was built on.
  void TearDown() override {
    NotifacitionManager::RemoveObserver(NotifyType::Msg_GameCmd, Delegate());
    physics.reset();
    FrameworkTest::TearDown();
  }
  void On(NotifyEvent* e) {
    Posted p{e->Cmd, e->Sender};
    // As gives null when the sender is of another type, as with a trigger that sends itself; the
    // collision members then keep their defaults.
    if (const auto* c = e->Sender.As<engine::Collision>()) {
      p.senderWasCollision = true;
      p.collisionCollider = c->collider;
    }
    posts.push_back(p);
  }
  // Built anew for adding and for removing; the two match because they name the same object and
  // method.
  EventListenerDelegate Delegate() {
    return EventListenerDelegate::Bind<ItemMsgComponentsTest, &ItemMsgComponentsTest::On>(this);
  }

  /// A floating body with a unit box that the test moves by hand.
  engine::GameObject* Body(const std::string& name, const engine::Vector3& at) {
    engine::GameObject* go = runtime->CreateGameObject(name);
    go->transform().SetPosition(at);
    // Without gravity the body stays where a test puts it, so only MoveTo or a set velocity causes
    // entries and contacts.
    go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    go->AddComponent<engine::BoxCollider>();
    return go;
  }
  // Jumps to the place without sweeping through what lies between. The 0.1 s afterwards covers
  // about five fixed steps of 0.02 s, in which physics can notice an overlap that began or ended.
  void MoveTo(engine::GameObject* go, const engine::Vector3& at) {
    go->transform().SetPosition(at);
    runtime->RunSeconds(0.1);
  }
  /// A volume with an ItemMsgTrigger posting "GameOver" on Msg_GameCmd.
  ItemMsgTrigger* Pit(const engine::Vector3& at, bool once, bool hide) {
    engine::GameObject* go = runtime->CreateGameObject("Pit");
    go->transform().SetPosition(at);
    // The collider has to be on the object before the trigger component, which picks up its own
    // volume.
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    // Reaches 2 units from the centre, so a body parked 50 units above is well outside.
    box->SetSize(engine::Vector3(4.0f));
    // The batch lets the fields be set before the trigger wakes.
    runtime->BeginBatch();
    auto* t = go->AddComponent<ItemMsgTrigger>();
    t->type = NotifyType::Msg_GameCmd;
    t->_cmd = "GameOver";
    t->isOnce = once;
    t->isHideAfterTrigger = hide;
    runtime->EndBatch();
    return t;
  }

  std::unique_ptr<engine::PhysicsWorld> physics;
  std::vector<Posted> posts;
};

TEST_F(ItemMsgComponentsTest, TriggerPostsItsCommandOnEveryEntryWithItselfAsSender) {
  ItemMsgTrigger* pit = Pit(engine::Vector3(0.0f), false, false);
  EXPECT_EQ(pit->collider.Get(), pit->GetComponent<engine::Collider>()) << "takes its own volume";
  engine::GameObject* body = Body("Rider", engine::Vector3(0.0f, 50.0f, 0.0f));
  // Each round enters and leaves. Two rounds give exactly two posts, so leaving posts nothing.
  for (int i = 0; i < 2; ++i) {
    MoveTo(body, engine::Vector3(0.0f));
    MoveTo(body, engine::Vector3(0.0f, 50.0f, 0.0f));
  }
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].cmd, "GameOver");
  EXPECT_EQ(posts[0].sender.As<ItemMsgTrigger>(), pit);
}

// Each option is tested by itself: the first volume is single-use but stays visible, the second
// hides but isn't single-use. They stand 100 units apart so that the body is in one at a time.
TEST_F(ItemMsgComponentsTest, OnceTriggerSwitchesItsVolumeOffAndHidingDeactivatesItsObject) {
  ItemMsgTrigger* once = Pit(engine::Vector3(0.0f), true, false);
  ItemMsgTrigger* hide = Pit(engine::Vector3(100.0f, 0.0f, 0.0f), false, true);
  engine::GameObject* body = Body("Rider", engine::Vector3(0.0f, 50.0f, 0.0f));
  MoveTo(body, engine::Vector3(0.0f));
  MoveTo(body, engine::Vector3(0.0f, 50.0f, 0.0f));
  // Second entry into the spent volume. Its collider is off, so the count stays at 1.
  MoveTo(body, engine::Vector3(0.0f));
  EXPECT_EQ(posts.size(), 1u);
  EXPECT_FALSE(once->collider->enabled());
  MoveTo(body, engine::Vector3(100.0f, 0.0f, 0.0f));
  EXPECT_EQ(posts.size(), 2u);
  EXPECT_FALSE(hide->gameObject().activeSelf());
}

TEST_F(ItemMsgComponentsTest, ColliderPostsOnContactWithTheCollisionAsSenderAndOnceMeansOnce) {
  struct Case {
    bool once;
    bool hide;
    std::size_t posts;
  };
  float x = 0.0f;
  for (const Case c : {Case{false, false, 2}, Case{true, false, 1}, Case{false, true, 1}}) {
    SCOPED_TRACE(testing::Message() << "once " << c.once << " hide " << c.hide);
    posts.clear();
    // Moves every case to fresh ground, away from the walls and balls that earlier cases left in
    // the scene.
    x += 100.0f;
    engine::GameObject* wall = runtime->CreateGameObject("Wall");
    wall->transform().SetPosition(engine::Vector3(x, 0.0f, 0.0f));
    wall->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(10.0f, 10.0f, 1.0f));
    // Added without a batch, so its fields are set after it has woken; that suffices because they
    // matter only at contact.
    auto* item = wall->AddComponent<ItemMsgCollider>();
    item->type = NotifyType::Msg_GameCmd;
    item->_cmd = "GameOver";
    item->isOnce = c.once;
    item->isHideAfterTrigger = c.hide;
    engine::GameObject* ball = Body("Ball", engine::Vector3(x, 0.0f, -3.0f));
    auto* rb = ball->GetComponent<engine::Rigidbody>();
    for (int hit = 0; hit < 2; ++hit) {
      // Puts the ball back for each shot. Its front face starts at z = -2.5 and the wall's face is
      // at -0.5, so at 10 units per second the 2 unit gap closes in 0.2 s, well within the second
      // that is run.
      ball->transform().SetPosition(engine::Vector3(x, 0.0f, -3.0f));
      rb->SetVelocity(engine::Vector3(0.0f, 0.0f, 10.0f));
      runtime->RunSeconds(1.0);
    }
    // Stops the test on a wrong count, since posts[0] is read next.
    ASSERT_EQ(posts.size(), c.posts);
    EXPECT_TRUE(posts[0].senderWasCollision);
    // The collision names the other party, the ball, not the wall that carries the component.
    EXPECT_EQ(posts[0].collisionCollider, ball->GetComponent<engine::Collider>());
    // isHit records only the single-use case; a wall that is merely hidden leaves it false, and
    // its second shot posts nothing because the wall is inactive.
    EXPECT_EQ(item->isHit, c.once);
    EXPECT_EQ(wall->activeSelf(), !c.hide);
  }
}

}  // namespace
}  // namespace TarnFramework::Core::test

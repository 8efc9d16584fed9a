// The keys the web view turns into the engine's undo and redo when the page leaves them alone.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "platform/gtk/input_map.h"

namespace {

using glider::gtk::EditingKey;
using glider::gtk::EditingKeyOf;

TEST(EditingKeys, CtrlZUndoesCtrlShiftZAndCtrlYRedo) {
  constexpr guint kCtrl = GDK_CONTROL_MASK, kShift = GDK_SHIFT_MASK;
  struct Case {
    guint keyval;
    guint state;
    EditingKey want;
  } cases[] = {
      {GDK_KEY_z, kCtrl, EditingKey::Undo},
      {GDK_KEY_Z, kCtrl | GDK_LOCK_MASK, EditingKey::Undo},  // Caps Lock on
      {GDK_KEY_z, kCtrl | GDK_MOD2_MASK, EditingKey::Undo},  // Num Lock on
      {GDK_KEY_Z, kCtrl | kShift, EditingKey::Redo},
      {GDK_KEY_y, kCtrl, EditingKey::Redo},
      {GDK_KEY_z, 0, EditingKey::None},
      {GDK_KEY_y, kCtrl | kShift, EditingKey::None},
      {GDK_KEY_z, kCtrl | GDK_MOD1_MASK, EditingKey::None},
      {GDK_KEY_z, kCtrl | GDK_SUPER_MASK, EditingKey::None},
      {GDK_KEY_x, kCtrl, EditingKey::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EditingKeyOf(c.keyval, c.state), c.want) << c.keyval << " " << c.state;
}

}  // namespace

// The upgrade's progress: a small window shown while the login window is hidden for the
// download, so the player sees that the client works and how far it got.
#pragma once

#include "ui/KXForm.h"
#include "ui/KXLabel.h"

class CFormUpgrade : public CKXForm {
 public:
  // Shows the window (made on first use) with the percent downloaded.
  void ShowProgress(int percent);
  // The panel's colour under the text.
  void Paint(HDC dc) override;

  CKXLabel progressLabel;
};

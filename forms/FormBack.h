// The background window: a layered shadow beneath the login window that moves with it.
#pragma once

#include "ui/KXForm.h"
#include "ui/KXImage.h"

class CFormBack : public CKXForm {
 public:
  bool OnLButtonDown(UINT keyFlags, const POINT* pt) override;
  // The library's window repaints its children off-screen; the program's keeps its shadow.
  void Paint(HDC dc) override;
  void OnMove() override;
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The window alone, so that the login window it owns can start loading its page first.
  void CreateBackWindow();
  // The window when not created yet, and its layered content.
  virtual bool Init();

  void ShowBackground(bool keepPosition);

  // Children of the library's window only.
  CKXImage backImage;
  CKXImageAnimate animation;

 private:
  // Gives the layered window its content: the shadow picture, or the children drawn
  // off-screen in the shared-library build. moveToOrigin as the first rendering does.
  void RenderLayered(bool moveToOrigin);
};

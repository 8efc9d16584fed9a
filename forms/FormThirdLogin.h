// The social login window: a resizable popup with its own frame and the social page.
#pragma once

#include <string>

#include "browser/BrowserView.h"
#include "browser/SuperCall.h"
#include "browser/WebNotify.h"
#include "ui/KXButton.h"
#include "ui/KXForm.h"
#include "ui/KXImage.h"
#include "ui/KXLabel.h"

class CFormThirdLogin : public CKXForm {
 public:
  ~CFormThirdLogin() override;
  bool OnLButtonDown(UINT keyFlags, const POINT* pt) override;
  bool OnLButtonUp(UINT keyFlags, const POINT* pt) override;
  bool OnMouseMove(UINT keyFlags, const POINT* pt) override;
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(MSG* msg) override;
  virtual bool Init(const wchar_t* address);

  bool ShowAndLayout();
  // Places every child for the current client size.
  void Layout();
  // The smallest size the user can give the window: the caption with its title and both
  // buttons, and below it room for the page and the sizing corners.
  SIZE SmallestSize();
  // The caption strip with its buttons, which placement keeps in view.
  RECT CaptionArea() const;
  void OnWebNotify(unsigned int code, WebNotifyWord wParam, WebNotifyParam lParam);
  void OnSuperCall(unsigned int code, WebNotifyWord wParam, WebNotifyParam lParam);

  CKXImage captionImage;
  CKXImage leftBorder;
  CKXImage rightBorder;
  CKXImage bottomBorder;
  CKXButton closeButton;
  CKXButton refreshButton;
  CKXLabel titleLabel;
  CBrowserView view;
  CKXSuperCall bridge;
  std::wstring address;

 private:
  // Frame pictures and the caption (FormThirdLoginFrame.cpp).
  void InitFrame();
  // The client size the children were last placed for.
  SIZE laidOut_{-1, -1};
};

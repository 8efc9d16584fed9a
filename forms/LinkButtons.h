// The link buttons the login and game windows share: customer service, top-up and the
// game's page on the main site (twice), each opened outside the client.
#pragma once

#include "ui/KXButton.h"

struct LinkButtons {
  const CKXButton* service;
  const CKXButton* pay;
  const CKXButton* site;
  const CKXButton* site2;
};

// Opens the page behind the clicked control; false when it is none of the link buttons.
bool OpenLinkPage(const CKXBaseControl* clicked, const LinkButtons& buttons);

// The client's files hold a player's login and settings: nobody else on the machine may
// read them.
#pragma once

#include <string>

namespace glider::core {

// Creates the folder and its missing parents (0700), and takes group and others' access
// away from the folder itself when it finds them. False when it cannot be made.
bool MakePrivateFolder(const std::string& path);

// From now on files and folders the process creates are its user's alone (umask 077);
// programs it starts still get the user's own setting (UserFileMask).
void KeepNewFilesPrivate();
// The file-mode mask the process started with.
unsigned UserFileMask();

}  // namespace glider::core

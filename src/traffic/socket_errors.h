#pragma once
#include <string>

// "{code} {description}" of a Windows Sockets error code ("Unknown errror code"
// for codes outside the table).
std::string gf_winsockErrorText(int code);

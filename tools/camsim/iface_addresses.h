// Puts the simulated cameras' addresses on a network interface (rtnetlink; needs
// CAP_NET_ADMIN in the interface's namespace), so that the cameras' web servers can bind
// them and the segment's neighbours reach them as they would real cameras.
#pragma once
#include <string>

namespace camsim {

// Adds ip with the prefix of mask to the interface of that index; an address already
// there counts as added. false on an error (a bad text, no right, no such interface).
bool AddInterfaceAddress(unsigned ifindex, const std::string& ip, const std::string& mask);

}  // namespace camsim

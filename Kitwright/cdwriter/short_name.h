#pragma once
// The 8.3 names a FAT or Windows volume keeps beside the long ones. Linux
// keeps none, yet an ISO 9660 reader without Joliet sees only these names:
// they are made here as such a volume would make them.

#include <set>
#include <string>

namespace cdw {

// The name already is an 8.3 name, without regard to case.
bool is_short_name(const std::string& name);

// The 8.3 name a Windows volume gives a long name that is not one: a basis
// in upper case with the first numeric tail ~1, ~2 ... that makes it none of
// `taken` (upper-case short names). Empty when the long name leaves no basis.
std::string tailed_short_name(const std::string& long_name, const std::set<std::string>& taken);

}  // namespace cdw

#pragma once
// Makes the status menu's and the About window's classes known to interface files. Done once;
// any thread.
namespace velmora {

void registerMenuInterfaceClasses();

} // namespace velmora

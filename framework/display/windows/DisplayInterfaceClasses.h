#pragma once
// Makes the poll display's classes known to interface files ("PresenterWindow",
// "PresenterViewController", "WebViewController", and the text cell). Done once; any thread.
namespace velmora {

void registerDisplayInterfaceClasses();

} // namespace velmora

/*
 * Decides whether to offer moving an app bundle into an Applications folder and, when it does,
 * builds the alert and reports which button was chosen; nothing is moved here. The no-argument
 * offerIfNeeded resolves the main bundle and hands it to the bundle overload. That overload checks
 * isInApplicationsFolder first and asks only when it fails, through the given presenter or a modal
 * run.
 */
#include "platform/services/MoveToApplications.h"

#include "platform/foundation/Bundle.h"

#include <string>

namespace platform {
namespace {

// A non-empty CFBundleName wins; otherwise the last path component is used, e.g.
// "/Users/x/Downloads/Foo.app" gives "Foo", and a path with no slash is taken whole because npos +
// 1 wraps to 0.
std::string displayName(const Bundle& bundle) {
    if (auto name = bundle.objectForInfoDictionaryKey("CFBundleName").stringValue(); name && !name->empty())
        return *name;
    std::string name = bundle.path().substr(bundle.path().rfind('/') + 1);
    // The size check keeps a name that is exactly ".app" instead of emptying it.
    if (name.size() > 4 && name.ends_with(".app")) name.resize(name.size() - 4);
    return name;
}

} // namespace

MoveToApplications::Outcome MoveToApplications::offerIfNeeded() {
    auto bundle = Bundle::main();
    if (!bundle) return Outcome::notNeeded;
    return offerIfNeeded(*bundle);
}

MoveToApplications::Outcome MoveToApplications::offerIfNeeded(const Bundle& bundle, const Presenter& present) {
    if (isInApplicationsFolder(bundle.path())) return Outcome::notNeeded;

    const std::string name = displayName(bundle);
    Alert alert;
    alert.setMessageText("Move to Applications folder?");
    alert.setInformativeText(name + " works best from your Applications folder. Move it there now?");
    alert.setAlertStyle(Alert::Style::informational);
    alert.addButton(moveButtonTitle);
    alert.addButton(keepButtonTitle);

    ModalResponse response = present ? present(alert) : alert.runModal();
    // The move button was added first, so only the first-button response accepts; any other
    // response is a decline.
    return response == Alert::firstButtonReturn ? Outcome::accepted : Outcome::declined;
}

bool MoveToApplications::isInApplicationsFolder(std::string_view path) {
    // Only the folders above the bundle count, not the bundle's own name.
    auto last = path.find_last_not_of('/');
    // Trailing slashes are trimmed so "/Applications/Foo.app/" still treats "Foo.app" as the
    // bundle; an empty or all-slash path has no parents.
    if (last == std::string_view::npos) return false;
    path = path.substr(0, last + 1);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return false;
    std::string_view parents = path.substr(0, slash);
    std::size_t start = 0;
    // Using <= also checks the last parent component. For "/Applications/Foo.app" the components
    // are "" and "Applications", so it matches; "/Apps/Applications" has only "" and "Apps", so it
    // does not.
    while (start <= parents.size()) {
        std::size_t end = parents.find('/', start);
        if (end == std::string_view::npos) end = parents.size();
        if (parents.substr(start, end - start) == "Applications") return true;
        start = end + 1;
    }
    return false;
}

} // namespace platform

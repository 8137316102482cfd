#pragma once
// The offer to move the application into an Applications folder, made once at launch. A bundle
// that lies anywhere inside a folder named "Applications" (any parent path component) is left
// alone; otherwise an alert asks the user. On this platform nothing is moved: a running bundle
// is not relocated, and the answer is only reported to the caller. Main thread only (the alert
// is modal).
#include "platform/appkit/Alert.h"

#include <functional>
#include <string_view>

namespace platform {

class Bundle;

class MoveToApplications {
public:
    enum class Outcome {
        notNeeded,  // already inside an Applications folder: nothing was asked
        declined,   // the user chose "Do Not Move"
        accepted,   // the user chose "Move to Applications Folder"
    };

    // Shows the prepared alert and returns the chosen button (Alert::firstButtonReturn + index).
    using Presenter = std::function<ModalResponse(Alert& alert)>;

    // The offer for the main bundle, through the desktop's alerts.
    static Outcome offerIfNeeded();
    // The offer for `bundle`; a null presenter runs the alert modally.
    static Outcome offerIfNeeded(const Bundle& bundle, const Presenter& present = nullptr);

    // True when a parent component of `path` is exactly "Applications".
    static bool isInApplicationsFolder(std::string_view path);

    static constexpr const char* moveButtonTitle = "Move to Applications Folder";
    static constexpr const char* keepButtonTitle = "Do Not Move";
};

} // namespace platform

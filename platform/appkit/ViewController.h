#pragma once
// Manages one view. The view is made on first use of view(): from the controller's interface-file
// scene when it came from one (outlets are connected before viewDidLoad()), else by loadView(),
// which loads the controller's nib when it was made with a nib bundle and otherwise makes an
// empty view. The appear/disappear hooks are called by the window that shows the view. Main
// thread only.
#include "platform/appkit/Responder.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Bundle;
class View;

class ViewController : public Responder {
public:
    ViewController() = default;
    // A controller whose view comes from the nib `nibName` of `nibBundle`; an empty name stands
    // for the controller's own class name. A missing nib leaves an empty view.
    ViewController(std::string nibName, std::shared_ptr<Bundle> nibBundle);
    ~ViewController() override;

    // Loads the view when it is not loaded yet.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);
    bool isViewLoaded() const { return view_ != nullptr; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    const std::string& nibName() const { return nibName_; }
    const std::shared_ptr<Bundle>& nibBundle() const { return nibBundle_; }

    // Makes the view when the controller has no interface-file scene. Must call setView().
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}

    // What the view shows, for the trace ("notes ..."); empty: the window names the classes.
    virtual std::string contentDescription() const { return {}; }

private:
    friend class Storyboard;
    // Set by the storyboard that made this controller: builds the scene's view and connects its
    // outlets to this controller.
    using ViewLoader = std::function<std::shared_ptr<View>(ViewController& owner)>;
    ViewLoader viewLoader_;

    std::string nibName_;
    std::shared_ptr<Bundle> nibBundle_;
    std::shared_ptr<View> view_;
    std::string title_;
    bool loading_ = false;
};

} // namespace platform

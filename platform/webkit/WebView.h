#pragma once
// A view showing a web page: the legacy web engine's view. It has a main frame (child frames for
// the page's iframes), weak frame-load, user-interface and editing delegates, and a page loader.
// Interface files make it under the class name "WebView". Main thread only.
//
// stringByEvaluatingJavaScript runs script text in the main frame's page, synchronously, and
// gives the result as text: a boolean, number or string as its text ("true", "42", "0.5";
// numbers as JavaScript prints them); undefined, null, objects, functions, exceptions, syntax
// errors and scripts that run longer than the evaluation bound give "". None only when the view
// is closed. boundEvaluations() puts a bound on the total time of a series of evaluations.
#include "platform/appkit/View.h"
#include "platform/foundation/Value.h"
#include "platform/webkit/DomRange.h"
#include "platform/webkit/WebEditingDelegate.h"
#include "platform/webkit/WebFrameLoadDelegate.h"
#include "platform/webkit/WebPageLoader.h"
#include "platform/webkit/WebUIDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class MenuItem;
class ScriptTimeBudget;
class WebFrame;

class WebView : public View {
public:
    explicit WebView(Rect frame = {});
    ~WebView() override;

    // Makes "WebView" known to interface files (also done when this file's code is linked in).
    static void registerInterfaceClass();

    // Null once the view is closed.
    std::shared_ptr<WebFrame> mainFrame();

    // Whether the view closes when the window it is in closes (default false).
    void setShouldCloseWithWindow(bool close) { shouldCloseWithWindow_ = close; }
    bool shouldCloseWithWindow() const { return shouldCloseWithWindow_; }
    // Stops every load and drops the frames; no delegate hears from the view afterwards.
    void close();
    bool isClosed() const { return closed_; }

    void setFrameLoadDelegate(std::weak_ptr<WebFrameLoadDelegate> delegate) { frameLoadDelegate_ = std::move(delegate); }
    std::shared_ptr<WebFrameLoadDelegate> frameLoadDelegate() const { return frameLoadDelegate_.lock(); }
    void setUIDelegate(std::weak_ptr<WebUIDelegate> delegate) { uiDelegate_ = std::move(delegate); }
    std::shared_ptr<WebUIDelegate> uiDelegate() const { return uiDelegate_.lock(); }
    void setEditingDelegate(std::weak_ptr<WebEditingDelegate> delegate) { editingDelegate_ = std::move(delegate); }
    std::shared_ptr<WebEditingDelegate> editingDelegate() const { return editingDelegate_.lock(); }

    // The loader for this view's frames; the default loader unless set (null restores it).
    void setPageLoader(std::shared_ptr<WebPageLoader> loader);
    std::shared_ptr<WebPageLoader> pageLoader() const;

    std::optional<std::string> stringByEvaluatingJavaScript(const std::string& script);
    // Bounds the total time of the evaluations made in this view's frames while the returned
    // holder is kept (the script hooks one input event runs, say), on top of each evaluation's own
    // bound; once the total is spent, evaluations give "" without running. A bound made while
    // another is kept replaces it until released.
    [[nodiscard]] std::shared_ptr<void> boundEvaluations(double totalSeconds);

    // The main frame's committed page: its URL and title (none / empty before the first commit).
    std::optional<Url> mainFrameUrl() const;
    std::string mainFrameTitle() const;
    bool isLoading() const;

    // A context click on the page: the menu items that would show (the UI delegate decides);
    // empty means no menu.
    std::vector<std::shared_ptr<MenuItem>> contextMenuItemsForElement(const Dictionary& element);
    // A selection gesture on the page: changes the selection when the editing delegate allows it;
    // gives whether it changed.
    bool changeSelection(std::optional<DomRange> proposed, bool stillSelecting);
    std::optional<DomRange> selectedDOMRange() const { return selection_; }

    // Events that reach the page run its handlers registered through
    // document.addEventListener / window.addEventListener ("click", "contextmenu", "keydown").
    // Each gives the number of handlers run in the main frame.
    int dispatchPageEvent(const std::string& type, const Dictionary& details = {});
    void mouseDown(const std::shared_ptr<Event>& event) override;
    void rightMouseDown(const std::shared_ptr<Event>& event) override;
    void keyDown(const std::shared_ptr<Event>& event) override;

    void viewDidMoveToWindow() override;

private:
    friend class WebFrame;

    std::shared_ptr<WebFrame> mainFrame_;
    std::weak_ptr<WebFrameLoadDelegate> frameLoadDelegate_;
    std::weak_ptr<WebUIDelegate> uiDelegate_;
    std::weak_ptr<WebEditingDelegate> editingDelegate_;
    std::shared_ptr<WebPageLoader> pageLoader_;
    std::optional<DomRange> selection_;
    std::shared_ptr<ScriptTimeBudget> evaluationBudget_;  // while a bound is kept
    std::shared_ptr<void> windowCloseObservation_;  // removes its observer when released
    bool shouldCloseWithWindow_ = false;
    bool closed_ = false;
};

} // namespace platform

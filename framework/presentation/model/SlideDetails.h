#pragma once
// The slide a presentation application shows in its running slide show.
#include "framework/presentation/model/PresentationDetails.h"
#include "framework/presentation/model/SlideSource.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// An Object so that it can travel in a notification's user information.
class SlideDetailsProtocol : public platform::Object {
public:
    virtual std::shared_ptr<const PresentationDetailsProtocol> presentationDetails() const = 0;
    virtual std::int64_t number() const = 0;
    virtual const std::string& notes() const = 0;  // empty when the slide has none
    // The same notes as one immutable text that reports can hold without a copy.
    virtual std::shared_ptr<const std::string> sharedNotes() const { return std::make_shared<const std::string>(notes()); }
    virtual std::shared_ptr<const SlideSourceProtocol> source() const = 0;
};

class SlideDetails final : public SlideDetailsProtocol {
public:
    SlideDetails(std::shared_ptr<const PresentationDetailsProtocol> presentationDetails, std::int64_t number,
                 std::string notes, std::shared_ptr<const SlideSourceProtocol> source)
        : SlideDetails(std::move(presentationDetails), number, std::make_shared<const std::string>(std::move(notes)),
                       std::move(source)) {}
    // Notes shared with whoever produced them (they are immutable); null reads as no notes.
    SlideDetails(std::shared_ptr<const PresentationDetailsProtocol> presentationDetails, std::int64_t number,
                 std::shared_ptr<const std::string> notes, std::shared_ptr<const SlideSourceProtocol> source)
        : presentationDetails_(std::move(presentationDetails)), number_(number), notes_(std::move(notes)),
          source_(std::move(source)) {}

    std::shared_ptr<const PresentationDetailsProtocol> presentationDetails() const override {
        return presentationDetails_;
    }
    std::int64_t number() const override { return number_; }
    const std::string& notes() const override {
        static const std::string none;
        return notes_ ? *notes_ : none;
    }
    std::shared_ptr<const std::string> sharedNotes() const override {
        return notes_ ? notes_ : SlideDetailsProtocol::sharedNotes();
    }
    std::shared_ptr<const SlideSourceProtocol> source() const override { return source_; }

private:
    const std::shared_ptr<const PresentationDetailsProtocol> presentationDetails_;
    const std::int64_t number_;
    const std::shared_ptr<const std::string> notes_;
    const std::shared_ptr<const SlideSourceProtocol> source_;
};

} // namespace velmora

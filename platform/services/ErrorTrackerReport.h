#pragma once
// One report of the error tracker while it is being made: what was notified (error class and
// message) and the metadata that goes with it. The metadata starts as the tracker's tabs (tab
// name to a dictionary of attributes); a notify block may change it before it is written.
// A plain value, used on the notifying thread only.
#include "platform/foundation/Value.h"

#include <string>
#include <utility>

namespace platform {

class ErrorTrackerReport {
public:
    ErrorTrackerReport(std::string errorClass, std::string errorMessage, Dictionary metaData)
        : errorClass_(std::move(errorClass)), errorMessage_(std::move(errorMessage)), metaData_(std::move(metaData)) {}

    const std::string& errorClass() const { return errorClass_; }
    const std::string& errorMessage() const { return errorMessage_; }

    // Empty when the report has none.
    const Dictionary& metaData() const { return metaData_; }
    void setMetaData(Dictionary metaData) { metaData_ = std::move(metaData); }

private:
    std::string errorClass_;
    std::string errorMessage_;
    Dictionary metaData_;
};

} // namespace platform

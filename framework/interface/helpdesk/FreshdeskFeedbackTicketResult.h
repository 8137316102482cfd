#pragma once
// A ticket the helpdesk accepted; it carries nothing, the reply's body is not read.
#include "framework/interface/helpdesk/FeedbackTicketResultProtocol.h"

namespace velmora {

class FreshdeskFeedbackTicketResult final : public FeedbackTicketResultProtocol {};

} // namespace velmora

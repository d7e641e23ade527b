/*
 * Picks the message box and text for a failure. The exception overload first asks for the error
 * kind and then uses the same rule as the kind overload.
 */
#include "FailureMessages.h"

#include "assets/textures/TextureConverter.h"

#include <string>

MessageBoxKind messageBoxOf(tarnwick::ErrorKind kind, FailureSite site) {
    // This is the only combination that gives the plain box.
    if (kind == tarnwick::ErrorKind::unsupportedFormat && site == FailureSite::previewConversion)
        return MessageBoxKind::plain;
    return MessageBoxKind::error;
}

FailureMessage failureMessageOf(tarnwick::ErrorKind kind, std::string_view what, FailureSite site,
                                std::string_view lead) {
    const MessageBoxKind box = messageBoxOf(kind, site);
    // The plain box always shows the fixed unsupported-type text and ignores both `lead` and
    // `what`. Any other box shows `lead` followed directly by `what`, with nothing added between
    // them.
    const std::string text = box == MessageBoxKind::plain
                                 ? std::string(tarnwick::unsupportedTypeMessage)
                                 : std::string(lead) + std::string(what);
    return {box, QString::fromStdString(text)};
}

FailureMessage failureMessageOf(const std::exception& failure, FailureSite site,
                                std::string_view lead) {
    return failureMessageOf(tarnwick::errorKindOf(failure), failure.what(), site, lead);
}

#pragma once

#include "assets/AssetsErrors.h"

#include <QString>

#include <exception>
#include <string_view>

// The boxes the window tells a failure in.
enum class MessageBoxKind {
    plain, // a plain message with an OK button
    error, // the failure's text with an error icon
};

// Where a failure happened, as far as that changes how it is told.
enum class FailureSite {
    general,           // the commands of buttons and menu items, the preview's decoding
    previewConversion, // the preview converting the clicked row's texture
};

// The one place the window picks the box of a failure. While the preview converts a texture, a
// format the converters do not handle is the plain "Error! Unsupport type!" message, as "TEX to
// DDS" tells it; every other failure is an error box with the failure's own message.
MessageBoxKind messageBoxOf(tarnwick::ErrorKind kind, FailureSite site);

struct FailureMessage {
    MessageBoxKind box;
    QString text;
};

// The box and text for a failure of `kind` with the message `what`: the plain box's fixed text, or
// `lead` followed by `what`.
FailureMessage failureMessageOf(tarnwick::ErrorKind kind, std::string_view what, FailureSite site,
                                std::string_view lead = {});

FailureMessage failureMessageOf(const std::exception& failure,
                                FailureSite site = FailureSite::general,
                                std::string_view lead = {});

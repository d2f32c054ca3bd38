// How the Qt platform hands a file or URL to the desktop (the "open" verb):
// xdg-open, unless a test stands in for a desktop, for instance one where no
// browser can be started. When the opener fails (it cannot start, or ends
// with a failure such as "no method available"), openDocument says so in a
// message box that names the page, so the user can open it by hand.
#pragma once

#include <functional>
#include <string>

class QUrl;

// True when a handler was started.
using UrlOpener = std::function<bool(const QUrl&)>;

// Replaces the opener; an empty one restores xdg-open.
void setUrlOpenerForTesting(UrlOpener opener);

// The message shown when nothing could be started for the path or URL.
std::u16string openFailedMessage(const std::u16string& pathOrUrl);

#pragma once
// What a command of the session asks the view to tell the user: a beep (a
// command that cannot go further, such as "next race" on the last race)
// and messages, in the order they arose. The session never shows them.

#include <string>
#include <utility>
#include <vector>

namespace velmar::session {

struct Feedback {
    bool beep = false;
    // UTF-8 texts with "\r\n" line breaks, one message box each.
    std::vector<std::string> messages;

    static Feedback ofBeep() { return Feedback{true, {}}; }
    static Feedback ofMessage(std::string text) { return Feedback{false, {std::move(text)}}; }

    // Appends what `later` asks for.
    void add(const Feedback& later) {
        beep = beep || later.beep;
        messages.insert(messages.end(), later.messages.begin(), later.messages.end());
    }

    bool operator==(const Feedback&) const = default;
};

} // namespace velmar::session

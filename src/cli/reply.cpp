/*
 * Answers a command in one of two forms: with json_ set, a failure copies base_, adds its own
 * fields and goes out as one line; otherwise it becomes a sentence through complain. Fields must
 * be carried before an answer is made, since a copy already taken does not gain them.
 */
#include "cli/reply.h"

#include "cli/commands.h"
#include "text/printable.h"

#include <utility>

Reply::Reply(Io& io, const char* command, bool json)
    : io_(io), command_(command), json_(json), base_{{"command", command}} {}

void Reply::carry(const std::string& key, const std::string& text) {
    put_text(base_, key, text);
}

void Reply::carry_json(const std::string& key, Json value) {
    base_[key] = std::move(value);
}

void Reply::send(const Json& obj) const {
    write_json_line(io_.out, obj);
}

void Reply::failure(const std::string& why) const {
    if (!json_) {
        complain(io_, command_) << why << "\n";
        return;
    }
    Json obj = base_;
    put_text(obj, "error", why);
    send(obj);
}

void Reply::failure(const std::string& path, const std::string& why) const {
    if (!json_) {
        complain(io_, command_) << printable(path) << " " << why << "\n";
        return;
    }
    Json obj = base_;
    put_text(obj, "file", path);
    put_text(obj, "error", why);
    send(obj);
}

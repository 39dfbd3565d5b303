// How a command answers: sentences, or with --json one JSON object a line
// on standard output, each with "command" and the fields that every object
// of the command carries (its port, its file).
#pragma once

#include "cli/cli.h"
#include "cli/json.h"

#include <string>

class Reply {
  public:
    Reply(Io& io, const char* command, bool json);

    bool json() const { return json_; }
    Io& io() const { return io_; }

    // Adds a field to every object from here on; `text` from outside goes
    // in as put_text puts it.
    void carry(const std::string& key, const std::string& text);
    // Adds a field made here, not from outside.
    void carry_json(const std::string& key, Json value);
    // {"command": ..., and the fields carried}
    Json object() const { return base_; }
    // The object on its own line of standard output.
    void send(const Json& obj) const;

    // The command could not do its work: "rq540 COMMAND: PATH WHY" on
    // standard error, or the object with "file": PATH and "error": WHY;
    // without a path, "rq540 COMMAND: WHY" or the object with "error".
    void failure(const std::string& why) const;
    void failure(const std::string& path, const std::string& why) const;

  private:
    Io& io_;
    const char* command_;
    bool json_;
    Json base_;
};

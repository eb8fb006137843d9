// A small JSON writer: objects, arrays, numbers, booleans and strings, with commas placed for
// the caller. Strings are written as given (UTF-8) with the escapes JSON requires.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

// Builds the whole document in text_, with no whitespace. first_ holds one flag per open container
// telling whether its next item is the first, so Begin and End calls must pair and nest. Text() is
// complete JSON only after every container is closed. No check makes object members come as Key
// then value; the caller keeps that order.
class JsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(const std::string& key) {
        Separate();
        String(key);
        text_ += ':';
        // The next Separate sees afterKey_ and adds no comma between the key and its value.
        afterKey_ = true;
    }
    void Value(const std::string& value) {
        Separate();
        String(value);
    }
    void Value(const char* value) { Value(std::string(value)); }
    void Value(uint64_t value) {
        Separate();
        text_ += std::to_string(value);
    }
    void Value(int64_t value) {
        Separate();
        text_ += std::to_string(value);
    }
    // Narrower integers widen to the 64-bit overloads of the same signedness.
    void Value(uint32_t value) { Value(uint64_t(value)); }
    void Value(int32_t value) { Value(int64_t(value)); }
    void Value(uint16_t value) { Value(uint64_t(value)); }
    void Bool(bool value) {
        Separate();
        text_ += value ? "true" : "false";
    }
    void Null() {
        Separate();
        text_ += "null";
    }
    // T must match one of the Value overloads.
    template <typename T>
    void Member(const std::string& key, T value) {
        Key(key);
        Value(value);
    }
    const std::string& Text() const { return text_; }

private:
    void Open(char bracket) {
        Separate();
        text_ += bracket;
        first_.push_back(true);
    }
    void Close(char bracket) {
        // Closing needs no Separate: a bracket is never preceded by a comma.
        text_ += bracket;
        first_.pop_back();
    }
    // A comma before every item but the first of its container; none right after a key.
    void Separate() {
        // The key already marked the container as having an item, so its value only clears the
        // flag.
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        // Top-level values get no comma; two of them would run together.
        if (first_.empty()) return;
        if (!first_.back()) text_ += ',';
        first_.back() = false;
    }
    void String(const std::string& value) {
        text_ += '"';
        for (unsigned char c : value) {
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += char(c);
            } else if (c == '\n') {
                text_ += "\\n";
            } else if (c < 0x20) {
                char escape[8];
                snprintf(escape, sizeof escape, "\\u%04x", c);
                text_ += escape;
            } else {
                text_ += char(c);
            }
        }
        text_ += '"';
    }

    std::string text_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

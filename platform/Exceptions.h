// The platform's exception classes and their messages. Handlers throw these; the dispatch
// trampoline catches them and shows the error box. Messages are UTF-8 and carry no final "。":
// the error box adds it.
#pragma once

#include <exception>
#include <string>
#include <string_view>

using String = std::string;  // UTF-8 text throughout the program

// The platform's own message texts.
inline constexpr std::string_view SFOpenError = "ファイル %s は開けません";
inline constexpr std::string_view SInvalidBitmap = "ビットマップイメージが不正です";
inline constexpr std::string_view SNoTimers = "タイマーを取得できません";
inline constexpr std::string_view SErrorReadingProperty = "%s.%s の読み込み中のエラー: %s";

// Replaces each "%s" of pattern, left to right, with the next argument.
String FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

class Exception : public std::exception {
public:
    explicit Exception(String message);
    const String& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The class name as the error boxes show it ("EReadError").
    virtual const char* ClassName() const { return "Exception"; }
    // Where the exception was raised: the code address of the raising function.
    const void* Address() const { return address_; }

private:
    String message_;
    const void* address_;
};

#define PORUKARI_EXCEPTION_CLASS(Name)                                   \
    class Name : public Exception {                                      \
    public:                                                              \
        using Exception::Exception;                                      \
        const char* ClassName() const override { return #Name; }         \
    }

PORUKARI_EXCEPTION_CLASS(EReadError);       // a form definition could not be read
PORUKARI_EXCEPTION_CLASS(EFOpenError);      // a file could not be opened
PORUKARI_EXCEPTION_CLASS(EInvalidGraphic);  // a picture file is not a valid picture
PORUKARI_EXCEPTION_CLASS(EOutOfResources);  // the system refused a timer or another resource

#undef PORUKARI_EXCEPTION_CLASS

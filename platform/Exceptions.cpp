#include "Exceptions.h"

String FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    String out;
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Not inline, so that the return address is the code that raised the exception.
__attribute__((noinline)) Exception::Exception(String message)
    : message_(std::move(message)), address_(__builtin_return_address(0))
{
}

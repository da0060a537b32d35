// A picture as the forms use it: loaded from a BMP file or from bytes compiled into the program,
// and shown by a TImage. A load either replaces the picture as a whole or, when it fails, leaves
// the previous one untouched.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "Exceptions.h"

struct TPictureData;  // the decoded picture; defined in private/TPicture_p.h, where Qt is visible

class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // Loads a BMP file; a relative name is looked up in the current directory. A file that is
    // missing, unreadable or not a regular file raises EFOpenError naming fileName as given; one
    // that is not a valid bitmap raises EInvalidGraphic. A zero-byte file gives an empty picture.
    void LoadFromFile(const String& fileName);
    // The same checks and decoding, for bytes already in memory.
    void LoadFromData(std::string_view bytes);

    int Width() const;   // 0 when empty
    int Height() const;  // 0 when empty
    bool Empty() const;

    // Called after every successful load, an empty one included.
    std::function<void()> OnChange;

private:
    friend struct TPictureData;
    std::unique_ptr<TPictureData> data_;
};

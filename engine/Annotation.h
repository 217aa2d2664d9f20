// A note shown and saved with a group: author, date, text and the program version that wrote it.
#pragma once

#include <string>
#include <utility>

namespace sarnox {

/// One note of a group, kept in the order added and written with the group.
/// A plain record: it is made once and never changed.
class Annotation {
public:
    /// The four texts in this order. Any thread; lock-free.
    Annotation(std::string author, std::string date, std::string text, std::string version)
        : author_(std::move(author)), date_(std::move(date)), text_(std::move(text)), version_(std::move(version)) {}

    /// Who wrote the note. Any thread; lock-free.
    const std::string& getAuthor() const { return author_; }
    /// When it was written, as the text the writer gave. Any thread; lock-free.
    const std::string& getDate() const { return date_; }
    /// The note itself. Any thread; lock-free.
    const std::string& getText() const { return text_; }
    /// The version of the program that wrote it. Any thread; lock-free.
    const std::string& getVersion() const { return version_; }

private:
    std::string author_;
    std::string date_;
    std::string text_;
    std::string version_;
};

}  // namespace sarnox

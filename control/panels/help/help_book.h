#pragma once
// A machine's help: bundled HTML pages in place of a compiled help file.
//
// The help file a machine names ("Orvalo.chm") stands for the folder of the
// same name without its extension beside it ("Orvalo/"), or for the folder
// itself when the name is one. The folder holds the pages and "help.ini":
//     [Pages]  Contents=contents.htm   Index=keywords.htm   (these defaults)
//     [Topics] 9001=jog_panel.htm      (help topic id = page)
// Pages are only ever taken from inside that folder.

#include <filesystem>
#include <optional>
#include <string>

class HelpBook {
public:
    explicit HelpBook(const std::string& helpFilePath);

    const std::filesystem::path& Folder() const { return folder_; }
    bool Exists() const;

    // The page of a help topic id, the contents and the index; nullopt when
    // the book, the entry or the page is missing.
    std::optional<std::filesystem::path> TopicPage(int topicId) const;
    std::optional<std::filesystem::path> ContentsPage() const;
    std::optional<std::filesystem::path> IndexPage() const;

    // True when `path` names a file inside the folder (after resolving "..").
    bool Contains(const std::filesystem::path& path) const;

private:
    std::optional<std::filesystem::path> Page(const std::string& name) const;
    std::string Entry(const char* section, const std::string& key, const char* fallback) const;

    std::filesystem::path folder_;
};

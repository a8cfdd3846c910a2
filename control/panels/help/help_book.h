#pragma once
// A machine's help: bundled HTML pages in place of a compiled help file.
//
// The help file a machine names ("Orvalo.chm") stands for the folder of the
// same name without its extension beside it ("Orvalo/"), or for the folder
// itself when the name is one. The folder holds the pages and "help.ini":
//     [Pages]  Contents=contents.htm   Index=keywords.htm   (these defaults)
//     [Topics] 9001=jog_panel.htm      (help topic id = page)
//     [Book]   Base=../../MillHelp     (optional: a book shared by models)
// A book with a base is laid over it: an entry or a page the book lacks is
// taken from the base under the same name, so models that share their pages
// keep one copy of them and only their own pages beside. A base may name a
// base of its own (the lathe's pages over the mill's), up to a few levels.
// Pages are addressed inside the book's folder and only ever read from that
// folder or its bases; each base must lie in the program folder that holds
// the "+<model>" folders.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class HelpBook {
public:
    explicit HelpBook(const std::string& helpFilePath);

    const std::filesystem::path& Folder() const { return folder_; }
    // The shared book this one is laid over; empty when none.
    const std::filesystem::path& Base() const;
    // Every book below this one, the nearest first.
    const std::vector<std::filesystem::path>& Bases() const { return bases_; }
    bool Exists() const;

    // The address of the page of a help topic id, of the contents and of the
    // index (inside Folder()); nullopt when the book, the entry or the page is
    // missing.
    std::optional<std::filesystem::path> TopicPage(int topicId) const;
    std::optional<std::filesystem::path> ContentsPage() const;
    std::optional<std::filesystem::path> IndexPage() const;

    // True when `path` names a file inside the folder (after resolving "..").
    bool Contains(const std::filesystem::path& path) const;
    // The file that holds the page at `address` (inside the folder): the
    // book's own file, else the base's file of the same name; nullopt when
    // neither exists or the address lies outside the book.
    std::optional<std::filesystem::path> Locate(const std::filesystem::path& address) const;

private:
    std::optional<std::filesystem::path> Page(const std::string& name) const;
    std::string Entry(const char* section, const std::string& key, const char* fallback) const;

    std::filesystem::path folder_;
    std::vector<std::filesystem::path> bases_;
};

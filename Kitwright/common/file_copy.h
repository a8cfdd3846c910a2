#pragma once
// Copies of files and folder trees, and their verification.

#include <string>

namespace kitwright {

enum CompareResult : int {
    kCompareUnreadable = -1,
    kCompareEqual = 0,
    kCompareSizeDiffers = 1,
    kCompareBytesDiffer = 2
};

// Two empty files are equal; a file that cannot be opened or read gives -1.
int compare_files(const std::string& a, const std::string& b);

// False, after "Error verifying file copied" naming `target`, when the two
// files differ in any way or one cannot be read.
bool verify_copied_file(const std::string& source, const std::string& target);

// Replaces `target` with a verified copy of `source` and leaves it writable
// (a read-only source gives a read-only copy first).
bool copy_file_verified(const std::string& source, const std::string& target);

// Copies one file, atomically, with its permissions and last-write time.
// With `refuse_existing` an existing target fails and is left alone.
bool copy_file_keeping_time(const std::string& source, const std::string& target, bool refuse_existing);

// Copies the files of `source` into `target` (made when missing) with their
// last-write times and, with `subfolders`, every subfolder not beginning
// with "." the same way. Symbolic links are copied as links. 0 when all was
// copied, 1 otherwise (an empty or unlistable source included); a failure
// does not stop the rest of the copy.
int copy_folder_tree(const std::string& source, const std::string& target, bool refuse_existing, bool subfolders);

// A non-zero `result` is returned as it is. For 0: the last system error
// goes to `error` (when given) and, when there is one, its text is shown.
int report_last_error(int result, int* error = nullptr);

}  // namespace kitwright

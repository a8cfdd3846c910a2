#pragma once
// Making a machine's package descriptor from the platform's template: the
// template is copied and the machine's serial number, model, package files
// and option names are written into the copy, all in one atomic write.

#include <string>
#include <vector>

namespace kitwright {

struct OptionTitle {
    std::string name;  // FriendlyName
    std::string desc;  // HelpText
};

struct DescriptorContent {
    std::string serial_number;
    std::string model;
    std::vector<std::string> package_files;  // archive-relative, manifest order
    OptionTitle platform_option;             // [Option2]
    std::vector<OptionTitle> options;        // [Option3] onwards
};

enum class DescriptorResult { kWritten, kTemplateUnreadable, kWrongVersion, kWriteFailed };

// Refuses a template whose [MCI] Version is not 0x300; then writes
// `target` as the template with the content's keys replaced.
DescriptorResult write_descriptor(const std::string& template_path, const std::string& target,
                                  const DescriptorContent& content);

}  // namespace kitwright

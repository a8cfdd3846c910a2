/*
 * Makes a machine's descriptor by copying the template and then replacing single keys in the copy.
 * The template is read and its version checked before the target is touched, so a refused template
 * leaves an existing target as it was.
 */
#include "Kitwright/package/descriptor_writer.h"

#include "Kitwright/package/descriptor_names.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace kitwright {
namespace {

std::vector<platform::ProfileEdit> descriptor_edits(const DescriptorContent& content) {
    std::vector<platform::ProfileEdit> edits{
        {"Settings", "SN", content.serial_number},
        {"Settings", "Model", content.model},
    };
    for (std::size_t i = 0; i < content.package_files.size(); ++i) {
        // File 0 becomes Action0 with the value "COPY_SN," and its name, a form
        // parse_install_action can split again.
        edits.push_back({"Option1", numbered_name("Action", i), "COPY_SN," + content.package_files[i]});
    }
    edits.push_back({"Option2", "Name", content.platform_option.name});
    edits.push_back({"Option2", "Desc", content.platform_option.desc});
    for (std::size_t i = 0; i < content.options.size(); ++i) {
        // Option1 holds the files and Option2 the platform, so options[0] goes to Option3.
        const std::string section = numbered_name("Option", i + 3);
        edits.push_back({section, "Name", content.options[i].name});
        edits.push_back({section, "Desc", content.options[i].desc});
    }
    return edits;
}

}  // namespace

DescriptorResult write_descriptor(const std::string& template_path, const std::string& target,
                                  const DescriptorContent& content) {
    std::string text;
    if (!platform::read_file(template_path, text)) return DescriptorResult::kTemplateUnreadable;
    if (read_descriptor_version(template_path) != kDescriptorVersion) return DescriptorResult::kWrongVersion;
    // The copy and the edits land as two atomic writes; a reader never sees
    // half a file, and a failure leaves at worst the plain template copy.
    if (platform::atomic_write_file(target, text)) return DescriptorResult::kWriteFailed;
    // Here true means success, whereas a non-zero result of atomic_write_file above means failure.
    if (!platform::write_private_profile_batch(descriptor_edits(content), target)) {
        return DescriptorResult::kWriteFailed;
    }
    return DescriptorResult::kWritten;
}

}  // namespace kitwright

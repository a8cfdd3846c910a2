#pragma once
// Pictures by resource number from the utility's resource libraries. A
// library offers its pictures through one entry point,
//   extern "C" const unsigned char* mivo_resource_bitmap(int id, size_t* size)
// that gives the bytes of an image file (BMP or PNG) or null.

namespace setup {

class CTARKSetupApp;

class ResourcePictures {
public:
    ~ResourcePictures();
    // Installs the picture lookup over the libraries `app` has loaded.
    void Load(const CTARKSetupApp& app);
};

}  // namespace setup

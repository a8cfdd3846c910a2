#pragma once
// The pictures of the input and output buttons: each picture, named by a
// file name or a resource number, is loaded once and kept at an index of
// one image list that the input or output toolbar shows.

#include <QImage>
#include <QPixmap>
#include <map>
#include <string>
#include <vector>

class BitmapCache {
public:
    // The list begins with the images of `firstImagesResource`, cut into
    // squares of `imageSize`; light grey (0xC0C0C0) is transparent.
    BitmapCache(int firstImagesResource, int imageSize);

    // 1 with the image index of a picture already held; 0 with the new index
    // after loading it; 0 with index -1 when the picture cannot be loaded
    // (nothing is kept, so a later call tries again).
    int Get(const std::string& fileName, int& index);
    int Get(long resourceNumber, int& index);

    int ImageCount() const { return static_cast<int>(images_.size()); }
    const QPixmap& Image(int index) const { return images_.at(static_cast<size_t>(index)); }
    int ImageSize() const { return imageSize_; }

    // The key of a resource number ("Res%ld").
    static std::string ResourceKey(long resourceNumber);

private:
    int Add(const std::string& key, const QImage& picture, int& index);
    void Append(const QImage& picture);

    int imageSize_;
    std::map<std::string, int> indexByKey_;
    std::vector<QPixmap> images_;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace SeedData {

struct Product {
    QString name;
    QString pinyin;    // full pinyin, lower case, no spaces
    QString initials;  // first letter of each syllable, lower case
    QString unitType;
    double unitPrice = 0;
    QString code;
    QString barcode;
    int imageSeed = 0;
    int imageOf = 0;   // index of the product whose picture this one shows (itself for base goods)
};

// The goods the stand-in starts with: Chinese names with their pinyin, units and prices.
// The first baseProductCount() are distinct goods; a larger count goes on with numbered
// copies of them ("苹果2"), which keep their pinyin initials and share their pictures.
QList<Product> products(int count = -1);
int baseProductCount();

// How many of the seeded products get a stock record at first start (the rest can be
// registered from the program).
int stockedProductCount();

// Goods left without stock when a data file is seeded with a chosen number of stocked goods.
constexpr int kUnstockedProductCount = 10;

// A small PNG picture for a product or the avatar, drawn from a seed number.
QByteArray productImagePng(int seed);
QByteArray avatarImagePng();

} // namespace SeedData

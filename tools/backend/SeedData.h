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
};

// The goods the stand-in starts with: Chinese names with their pinyin, units and prices.
QList<Product> products();

// How many of the seeded products get a stock record at first start (the rest can be
// registered from the program).
int stockedProductCount();

// A small PNG picture for a product or the avatar, drawn from a seed number.
QByteArray productImagePng(int seed);
QByteArray avatarImagePng();

} // namespace SeedData

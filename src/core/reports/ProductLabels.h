#pragma once
#include "ReportData.h"

#include <QStringList>

// Shelf and goods labels of products: name, kind, sale price and the code as
// a bar code, printed through their own template.
inline const QString kProductLabelFile = QStringLiteral("Reports/商品条码标签.fr3");

// The label rows of the products `codes` (in that order), each `copies`
// times: 商品编码, 商品名称, 规格型号, 单位, 售价. A code no product has
// any more is left out. Throws LxError when the products cannot be read.
ReportDataSet ProductLabelData(const QStringList& codes, int copies);

#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QtGlobal>

#include "bills/BillKinds.h"

#include <utility>
#include <vector>

// Fills a fresh account set with a large, believable history: staff,
// customers, suppliers and other parties, product classes and products,
// fee items, and two years of bills of every kind, drafts and posted.
//
// The books stay consistent: stock counts, receivables, payables and the
// settled parts of business bills are exactly what posting the posted bills
// in date order gives. Collections and payments settle only posted bills of
// their own trading unit, oldest first, never more than is still open (drafts
// included, so posting a draft collection later cannot over-settle either).
// Outgoing goods never take stock below zero, so the books read the same
// whether negative stock is allowed or not.
//
// The same volume, seed and last day give the same data, row for row.

struct DataVolume {
    int products = 5000;
    int units = 500;
    int bills = 200000;
    qint64 lines = 1000000; // line rows of all bills together; a target, met within a few per cent
    quint64 seed = 1;
    QDate lastDay; // bills are dated over the two years up to this day; invalid: today
    // Every bill is written as a draft and the books as before any posting;
    // GeneratedData::toPost then lists the bills to post, in order, to reach
    // the same books through the posting routine.
    bool allDrafts = false;
};

struct GeneratedData {
    int employees = 0;
    int units = 0;
    int productClasses = 0;
    int products = 0;
    int feeItems = 0;
    int bills = 0;
    int drafts = 0;
    qint64 lines = 0;
    QDate firstDay;
    QDate lastDay;
    std::vector<std::pair<TBillType, QString>> toPost; // with allDrafts only
};

// Writes into `db`, which must hold an account set without master data or
// bills (a copy of the template), inside one transaction of its own. Throws
// LxError for a volume that cannot be built, a set that is not empty, or a
// database error (the transaction is then rolled back).
GeneratedData GenerateAccountData(QSqlDatabase db, const DataVolume& volume);

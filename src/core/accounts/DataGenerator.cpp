/*
 * Fills a new, empty account set with two years of invented but consistent books: employees,
 * trading units, product classes and products, fee items, and bills of every kind with their
 * lines. GenerateAccountData checks the requested volume and that the master and bill tables are
 * empty. Generator::build then creates everything in memory in a fixed order: employees, units,
 * products, then bills day by day. While doing so it tracks stock, unit balances and open business
 * bills, so settlements name only bills that exist and outgoing goods never exceed stock.
 * Generator::write inserts it all and the stock ledger is rebuilt inside one transaction, and
 * summary reports the counts. All randomness comes from one seeded Rng, so a seed and last day
 * always give the same books.
 */
#include "DataGenerator.h"

#include "money/Wide.h"
#include "db/Dialect.h"
#include "bills/BillKinds.h"
#include "bills/BillStore.h"
#include "bills/StockLedger.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "money/Money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Randomness: xoshiro256** seeded through splitmix64, so a seed gives the same
// books on every machine and library version (std distributions do not).
class Rng {
public:
    // Each of the four state words is one splitmix64 step: the seed advances by a fixed odd
    // increment and is mixed. The four mixer inputs are distinct and the mixer maps only zero to
    // zero, so at most one word can be zero and the state is never all zero, which xoshiro
    // requires.
    explicit Rng(quint64 seed)
    {
        for (auto& s : m_s) {
            seed += 0x9e3779b97f4a7c15ULL;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            s = z ^ (z >> 31);
        }
    }
    // One xoshiro256** step: the output is scrambled from the second word before the state is
    // updated, using the algorithm's fixed multipliers, shifts and rotations.
    quint64 next()
    {
        const quint64 result = rotl(m_s[1] * 5, 7) * 9;
        const quint64 t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }
    // 0 <= result < n
    int below(qint64 n) { return n <= 1 ? 0 : int(wide::mulHigh(next(), quint64(n))); }
    // Multiply-high maps a 64-bit draw onto [0, n) without division. For example, with n = 10 a
    // draw of 2^63 gives 5. For n of 0 or 1 the result is 0 and no draw is consumed.
    qint64 below64(qint64 n) { return n <= 1 ? 0 : qint64(wide::mulHigh(next(), quint64(n))); }
    // lo <= result <= hi
    int range(int lo, int hi) { return hi <= lo ? lo : lo + below(qint64(hi) - lo + 1); }
    // The top 53 bits scaled by 2^-53 give evenly spaced doubles in [0, 1); 1.0 is never returned.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // A p of 0 or less is never true and a p of 1 or more is always true.
    bool chance(double p) { return unit() < p; }
    // The vector must not be empty.
    template <typename T> const T& pick(const std::vector<T>& v) { return v[size_t(below(qint64(v.size())))]; }

private:
    // Every call here uses k = 7 or k = 45, so neither shift is by 64.
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    // The 256-bit xoshiro state, set up only by the constructor.
    quint64 m_s[4];
};

// Splits the space-separated UTF-8 vocabulary lists; runs of spaces give no empty words.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The list must not be empty.
const QString& pickWord(Rng& rng, const QStringList& list)
{
    return list[rng.below(list.size())];
}

// ---------------------------------------------------------------------------
// The bill kinds: names, signs and texts come from the bill-kind catalogue;
// only the share of each kind among all bills is the generator's own.

constexpr std::array<int, kBillKindCount> kMixPerMille = {
    180, // CKJH
    15, // CKTH
    390, // SXCH
    25, // SXTH
    20, // SPRK
    20, // SPCK
    10, // KCPD
    40, // SRDJ
    60, // ZCDJ
    160, // SXSK
    80, // JHFK
};

// The generator's kind numbers are positions in the bill-kind catalogue, so kMixPerMille,
// noteTexts and m_serials all follow the catalogue's order.
const BillKind& kindOf(int k)
{
    return BillKinds()[size_t(k)];
}
bool isTrade(int k)
{
    return kindOf(k).isTrade();
}
bool isWarehouse(int k)
{
    return kindOf(k).shape == LineShape::Warehouse;
}
bool isGoods(int k)
{
    return kindOf(k).isGoods();
}
bool isSettlement(int k)
{
    return kindOf(k).isSettlement();
}
// Side of the open-bill queues: [0] settled by collections, [1] by payments.
int sideOf(int k)
{
    // Kinds settled by collections (SXSK) go to side 0 and all others to side 1. Only trade kinds
    // are passed here, from makeGoods.
    return kindOf(k).settledBy == btSXSK ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Master data vocabulary.

struct Category {
    // Becomes a product class name in ZlSpClass.
    const char* name;
    // These lists are space-separated and split by words() in makeProducts.
    const char* brands;
    const char* nouns;
    const char* variants;
    const char* units;
    // Purchase prices are drawn log-uniformly between these two bounds, given in cents.
    int priceMinCents;
    int priceMaxCents;
    bool fractional; // sold by weight or length: quantities with one decimal
};

// The vocabulary of each product category. makeProducts draws a random subset of them as the
// account set's classes.
const Category kCategories[] = {
    {"书写工具", "得力 晨光 真彩 斑马 百乐 齐心", "中性笔 圆珠笔 铅笔 钢笔 记号笔 白板笔 荧光笔 签字笔",
        "0.5mm黑色 0.5mm蓝色 0.5mm红色 0.38mm黑色 0.7mm黑色 12支装 套装", "支 盒", 50, 3000, false},
    {"纸张本册", "得力 晨光 齐心 广博 亚太森博", "复印纸 笔记本 便利贴 软抄本 信纸 牛皮纸 作业本",
        "A4-70g A4-80g A5 B5 16K 76×76", "包 本 箱", 100, 20000, false},
    {"文件管理", "得力 齐心 晨光 广博", "文件夹 档案盒 拉链袋 资料册 文件筐 票据夹", "A4 蓝色 透明 加厚 双夹", "个 只",
        100, 4000, false},
    {"桌面用品", "得力 晨光 齐心 3M", "订书机 订书钉 回形针 长尾夹 剪刀 美工刀 透明胶带 固体胶",
        "12号 大号 小号 32mm 18mm 盒装", "个 盒 卷", 50, 5000, false},
    {"办公设备", "得力 科密 齐心 卡西欧", "计算器 碎纸机 装订机 考勤机 塑封机 点钞机", "12位 桌面型 商务型 A3 A4", "台",
        2000, 300000, false},
    {"打印耗材", "惠普 佳能 兄弟 爱普生 天威", "硒鼓 墨盒 色带 碳粉 打印纸", "黑色 彩色 标准容量 大容量 88A 12A",
        "个 支 盒", 3000, 80000, false},
    {"电脑配件", "罗技 雷柏 金士顿 闪迪 绿联", "鼠标 键盘 U盘 移动硬盘 网线 转换器", "无线 有线 32G 64G 1TB 3米 USB3.0",
        "个 根", 1000, 60000, false},
    {"清洁用品", "威猛先生 蓝月亮 妙洁 滴露", "垃圾袋 抹布 拖把 洗手液 消毒液 洗洁精", "中号 大号 500ml 1L 5L",
        "卷 条 把 瓶 桶", 200, 8000, false},
    {"饮料", "农夫山泉 康师傅 怡宝 雀巢 统一", "矿泉水 绿茶 冰红茶 咖啡 橙汁", "550ml×24 500ml×15 1.5L×12 罐装", "箱",
        2000, 15000, false},
    {"休闲食品", "旺旺 奥利奥 达利园 三只松鼠 良品铺子", "饼干 坚果 巧克力 薯片 蛋黄派", "小包装 家庭装 礼盒装 原味",
        "袋 盒 箱", 300, 20000, false},
    {"日用百货", "维达 心相印 清风 高露洁 海飞丝", "抽纸 卷纸 毛巾 牙膏 洗发水", "3层 10卷 120g 400ml 纯棉",
        "提 条 支 瓶", 300, 6000, false},
    {"五金工具", "史丹利 世达 得力 长城精工", "螺丝刀 扳手 钳子 卷尺 电钻 锤子", "套装 8寸 10寸 5米 手持式",
        "把 个 台 套", 500, 60000, false},
    {"电工电料", "公牛 正泰 德力西 欧普 飞利浦", "插座 开关 灯泡 LED灯管 断路器", "五孔 三位 10A 18W 1.2米", "个 支",
        300, 20000, false},
    {"劳保用品", "3M 霍尼韦尔 代尔塔", "手套 安全帽 口罩 工作服 护目镜", "防滑 加厚 均码 L码 XL码", "双 顶 盒 套 副",
        200, 15000, false},
    {"包装材料", "永昌 华通 合兴", "纸箱 封箱胶带 气泡膜 打包带 缠绕膜", "三层 五层 4.5cm 50cm 大号", "个 卷 捆", 50,
        8000, false},
    {"厨房用品", "妙洁 美丽雅 双枪", "保鲜膜 一次性餐盒 纸杯 筷子 保鲜袋", "30cm 500ml 9盎司 100双 中号", "卷 箱 包",
        300, 12000, false},
    {"体育用品", "李宁 红双喜 斯伯丁 安踏", "篮球 足球 羽毛球拍 乒乓球 跳绳", "7号 5号 单拍 三星 计数", "个 副 盒 根",
        500, 50000, false},
    {"学生用品", "晨光 得力 真彩", "书包 文具盒 橡皮 直尺 彩笔", "大号 双层 4B 20cm 24色", "个 块 把 盒", 50, 20000,
        false},
    {"美术用品", "马利 温莎牛顿 樱花", "水彩颜料 画笔 素描纸 画板 丙烯颜料", "12色 24色 8K 4K 套装", "盒 支 包 块 套",
        300, 30000, false},
    {"照明电器", "欧普 雷士 飞利浦 公牛", "台灯 手电筒 应急灯 吸顶灯", "护眼 充电式 LED 24W", "台 个 盏", 1500, 50000,
        false},
    {"小家电", "美的 九阳 苏泊尔 格力 小熊", "电水壶 电风扇 电暖器 吸尘器 豆浆机", "1.7L 落地式 台式 手持式 家用", "台",
        5000, 150000, false},
    {"粮油调味", "金龙鱼 福临门 鲁花 海天 中粮", "大米 食用油 酱油 食盐 白糖", "5kg 10kg 5L 500ml 400g", "袋 桶 瓶 包",
        200, 20000, false},
    {"茶叶", "西湖 狮峰 大益 正山堂", "龙井茶 红茶 普洱茶 白茶", "明前 雨前 特级 一级", "千克", 10000, 300000, true},
    {"散装食品", "徐福记 金丝猴 洽洽", "散装糖果 散装瓜子 散装饼干 散装花生", "混合口味 原味 五香", "千克", 1000, 8000,
        true},
    {"线缆管材", "远东 伟星 联塑", "电线 网络线 PPR水管 PVC线管", "2.5平方 4平方 超五类 20mm 25mm", "米", 100, 3000,
        true},
    {"办公家具", "震旦 圣奥 科隆", "办公椅 办公桌 文件柜 会议桌 书架", "人体工学 1.4米 四门 1.8米 五层", "把 张 组 个",
        20000, 500000, false},
};
// The number of categories, which is the upper bound on the class count.
constexpr int kCategoryCount = int(sizeof(kCategories) / sizeof(kCategories[0]));

// A fee item; income selects whether it appears on income (SRDJ) or expense (ZCDJ) bills.
struct FeeItem {
    const char* name;
    bool income;
    // makeFee draws a whole number of cents between these yuan bounds.
    int minYuan;
    int maxYuan;
};

// All items go into ZlFeeClass. The table holds both income and expense items, so makeFee's redraw
// loop always ends.
const FeeItem kFeeItems[] = {
    {"其它收入", true, 50, 2000},
    {"利息收入", true, 5, 300},
    {"废品回收", true, 20, 500},
    {"租金收入", true, 1000, 5000},
    {"服务费收入", true, 100, 3000},
    {"运费收入", true, 20, 800},
    {"房租", false, 3000, 15000},
    {"水电费", false, 200, 3000},
    {"员工工资", false, 3000, 9000},
    {"运输费", false, 50, 2000},
    {"办公费", false, 20, 800},
    {"通讯费", false, 50, 600},
    {"差旅费", false, 100, 3000},
    {"业务招待费", false, 100, 3000},
    {"广告宣传费", false, 200, 5000},
    {"维修费", false, 50, 2000},
    {"税费", false, 200, 8000},
    {"银行手续费", false, 1, 100},
};
// The number of fee items, used both to draw items and in the summary.
constexpr int kFeeItemCount = int(sizeof(kFeeItems) / sizeof(kFeeItems[0]));

// The area code prefixes a unit's phone and fax numbers.
struct City {
    const char* name;
    const char* areaCode;
};
const City kCities[] = {
    {"杭州", "0571"},
    {"宁波", "0574"},
    {"温州", "0577"},
    {"绍兴", "0575"},
    {"嘉兴", "0573"},
    {"湖州", "0572"},
    {"金华", "0579"},
    {"台州", "0576"},
    {"上海", "021"},
    {"苏州", "0512"},
    {"南京", "025"},
    {"无锡", "0510"},
    {"合肥", "0551"},
    {"福州", "0591"},
    {"厦门", "0592"},
    {"广州", "020"},
    {"深圳", "0755"},
    {"义乌", "0579"},
    {"常州", "0519"},
    {"南昌", "0791"},
};
// The number of cities drawn from in makeUnits.
constexpr int kCityCount = int(sizeof(kCities) / sizeof(kCities[0]));

// makeUnits draws with below(8), so the list must keep eight names.
const char* const kBanks[]
    = {"中国工商银行", "中国建设银行", "中国农业银行", "中国银行", "交通银行", "招商银行", "浙商银行", "杭州银行"};

// ---------------------------------------------------------------------------
// The generated books, kept in memory until everything is known (the settled
// part of a business bill grows with collections made long after it).

struct Employee {
    // Text fields written unchanged to ZlEmployee.
    QString code, name, sex, phone, addr, inDate, note;
    int role; // 0 purchasing, 1 sales, 2 warehouse, 3 accounts
};

// A trading unit as written to ZlCustom, plus the generator's bookkeeping fields.
struct Unit {
    QString code, name, man, addr, phone, email, url, fax, note, bank, accNo, taxNo, type;
    int kind; // 0 customer, 1 supplier, 2 other
    // Running receivable and payable balances, changed only by posted trade and settlement bills
    // through balanceOf and written to YsMoney and YfMoney.
    Money ys, yf;
    // Three class indices that may repeat; pickProductOf uses them only for suppliers.
    std::array<int, 3> classes; // product classes a supplier delivers
};
// The column name comes from the bill-kind catalogue; any column other than YsMoney maps to the
// payable balance.
Money& balanceOf(Unit& u, const char* column)
{
    return QLatin1String(column) == QLatin1String("YsMoney") ? u.ys : u.yf;
}

struct Product {
    QString code, name, model, cls, unit, note;
    // Index into m_classes and m_productsByClass.
    int classIndex;
    // Purchase and selling price; makeProducts keeps outPrice above price.
    Money price, outPrice;
    qint64 stock = 0; // ten-thousandths, as SpCount
    bool fractional;
};

// A bill as planned in memory. Its lines are a contiguous run in the line vector for its shape.
struct Bill {
    int kind;
    // Day index from m_first, 0 to kDays - 1.
    int day;
    // Number within its kind and day, from 1; part of the bill code.
    int serial;
    int seconds; // time of entry within the day
    int unit = -1; // trading unit (trade and settlement bills)
    // Index into m_emps.
    int emp;
    // Only posted bills move stock, balances and settled amounts.
    bool posted;
    // First line in m_goods, m_settle or m_fees, depending on the kind.
    int lineBegin = 0;
    int lineCount = 0;
    Money total; // BillMoney, or the settlement total
    Money settled; // GetedMoney of a business bill (posted settlements)
    Money reserved; // named by draft settlements
    // Indices into noteTexts(kind) and remarkTexts(); orderNo asks write for a DD order number.
    quint8 note = 0;
    quint8 remark = 0;
    bool orderNo = false;
};

struct GoodsLine {
    // Index into m_products.
    int product;
    qint64 qty; // ten-thousandths
    Money price;
    // Price and amount stay zero for warehouse bills; only trade bills price their lines.
    Money amount;
};

struct SettleLine {
    // The named business bill, always one that was posted when the settlement was made.
    int bill; // index into the bills
    // Signed by the named bill kind's settleSign.
    Money thisGet;
    // Index into settleNotes().
    quint8 note;
};

struct FeeLine {
    // Index into kFeeItems; note indexes feeNotes().
    int fee;
    Money amount;
    quint8 note;
};

// Picks an element of a set in O(1) and keeps O(1) insert and erase.
class IndexSet {
public:
    // Elements must lie in [0, capacity); m_pos holds -1 for each absent element.
    explicit IndexSet(int capacity) : m_pos(size_t(capacity), -1) { }
    bool contains(int i) const { return m_pos[size_t(i)] >= 0; }
    // Inserting an element already present changes nothing.
    void insert(int i)
    {
        if (contains(i))
            return;
        m_pos[size_t(i)] = int(m_items.size());
        m_items.push_back(i);
    }
    // Swap-with-last erase. For example, with items {4, 7, 9}, erasing 4 moves 9 into slot 0,
    // giving items {9, 7} with pos[9] = 0. The final reset to -1 comes after pos[last] is updated,
    // so erasing the last element itself still leaves it absent. Erasing an absent element changes
    // nothing.
    void erase(int i)
    {
        const int p = m_pos[size_t(i)];
        if (p < 0)
            return;
        const int last = m_items.back();
        m_items[size_t(p)] = last;
        m_pos[size_t(last)] = p;
        m_items.pop_back();
        m_pos[size_t(i)] = -1;
    }
    bool empty() const { return m_items.empty(); }
    int size() const { return int(m_items.size()); }
    // The set must not be empty.
    int pick(Rng& rng) const { return m_items[size_t(rng.below(qint64(m_items.size())))]; }

private:
    // Position of each element in m_items, or -1; m_items is the dense list that pick draws from.
    std::vector<int> m_pos;
    std::vector<int> m_items;
};

// One list per bill kind in catalogue order, built on first use.
const QStringList& noteTexts(int kind)
{
    static const std::array<QStringList, kBillKindCount> notes = {
        words("- 常规补货 月度备货 促销备货 新品首批进货 按合同进货"),
        words("质量问题退货 规格不符退货 包装破损退回 滞销退货"),
        words("- 门市零售 批发 送货上门 电话订货 老客户订货 团购"),
        words("客户退货 质量问题退回 型号不对退回 多发退回"),
        words("赠品入库 样品入库 调拨入库 供应商补货"),
        words("部门领用 样品赠送 报损出库 调拨出库"),
        words("月末盘点 季度盘点 年终盘点 抽盘"),
        words("日常收入 其他收入入账 零星收入"),
        words("日常开支 月度费用 零星支出"),
        words("收回货款 银行转账 现金收款 微信收款 支付宝收款 承兑汇票"),
        words("支付货款 银行转账 现金付款 电汇"),
    };
    return notes[size_t(kind)];
}

// "-" in the note lists stands for an empty note.
QString noteText(int kind, int index)
{
    // The index comes from makeBill's draw over the same list, so it is in range.
    const QString& t = noteTexts(kind)[index];
    return t == QLatin1String("-") ? QString() : t;
}

// Three of the seven entries are "-", so three picks in seven give an empty remark.
const QStringList& remarkTexts()
{
    static const QStringList r = words("- - - 已验收 已核对 经理已签字 单据已归档");
    return r;
}

// As with remarks, three of the seven picks give no note.
const QStringList& feeNotes()
{
    static const QStringList r = words("- - - 现金 转账 发票已开 收据");
    return r;
}

// Three of the six picks give no note.
const QStringList& settleNotes()
{
    static const QStringList r = words("- - - 结清 部分结算 按对账单结算");
    return r;
}

QString withoutDash(const QString& s)
{
    return s == QLatin1String("-") ? QString() : s;
}

// Seconds since midnight, for example 30605 gives "08:30:05". The bill times set in
// planAndMakeBills start at 08:00 and stay before 20:00.
QString timestamp(const QString& date, int seconds)
{
    return date
        + QStringLiteral(" %1:%2:%3")
              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A price in ten-thousandths, rounded the way shops price goods.
Money shopPrice(double yuan)
{
    // Coarser steps for dearer goods. For example, 123.46 yuan falls in the 0.5 step, and 246.92
    // steps round to 247, giving 123.50.
    double step = 0.01;
    if (yuan >= 1000)
        step = 1;
    else if (yuan >= 100)
        step = 0.5;
    else if (yuan >= 10)
        step = 0.1;
    // At least one step, so a very small price never rounds to zero.
    const qint64 steps = std::max<qint64>(1, qint64(std::llround(yuan / step)));
    return Money::fromRaw(steps * qint64(std::llround(step * Money::kScale)));
}

// Appends the EAN-13 check digit to a 12-digit number: digits are weighted 1, 3, 1, 3 and so on
// from the left, and the check digit brings the sum to a multiple of ten.
QString ean13(qint64 twelveDigits)
{
    QString s = QString::number(twelveDigits).rightJustified(12, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (s[i].unicode() - '0') * (i % 2 ? 3 : 1);
    return s + QChar('0' + (10 - sum % 10) % 10);
}

// An empty string is bound as a typed null, so the column gets NULL rather than an empty text.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// ---------------------------------------------------------------------------

class Generator {
public:
    // The period ends on lastDay, or today when it is not set, and starts kDays - 1 days earlier,
    // so it spans exactly 730 days.
    Generator(const DataVolume& v, const QString& operatorName) : m_v(v), m_rng(v.seed), m_oper(operatorName)
    {
        m_last = v.lastDay.isValid() ? v.lastDay : QDate::currentDate();
        m_first = m_last.addDays(-(kDays - 1));
    }

    // The order matters: makeProducts gives each existing unit its classes, and bills need
    // employees, units and products.
    void build()
    {
        makeEmployees();
        makeUnits();
        makeProducts();
        planAndMakeBills();
    }

    void write(QSqlDatabase& db);
    GeneratedData summary() const;
    // The kind's prefix, the bill's date and its serial, formatted by FormatBillCode.
    QString billCode(const Bill& b) const
    {
        return FormatBillCode(QLatin1String(kindOf(b.kind).prefix), m_first.addDays(b.day), b.serial);
    }

private:
    // Length of the generated period in days.
    static constexpr int kDays = 730;
    // A settlement may name only business bills at least this many days older than itself.
    static constexpr int kPaymentTermDays = 7;

    void makeEmployees();
    void makeUnits();
    void makeProducts();
    void planAndMakeBills();
    bool makeBill(Bill& b, int wantLines);
    bool makeGoods(Bill& b, int wantLines);
    bool makeSettlement(Bill& b, int wantLines);
    void makeFee(Bill& b, int wantLines);
    // Each role list is non-empty, because makeEmployees makes at least six employees and gives
    // the first four one role each.
    int pickEmployee(int role) { return m_rng.pick(m_byRole[size_t(role)]); }
    int pickProductOf(int unitIndex);
    qint64 wantedQty(const Product& p, int kind);
    QString personName(bool* female = nullptr);
    QString mobile();
    QString uniqueName(QString name, QSet<QString>& used, const QString& extra);

    // The requested volume, the seed and the flags, kept for writing and summary.
    const DataVolume m_v;
    Rng m_rng;
    QString m_oper;
    QDate m_first, m_last;

    std::vector<Employee> m_emps;
    // Employee indices for each role.
    std::array<std::vector<int>, 4> m_byRole;
    std::vector<Unit> m_units;
    // Unit indices for each kind: customers, suppliers and others.
    std::array<std::vector<int>, 3> m_unitsByKind;
    std::vector<QString> m_classes;
    // Product indices for each class; each class has at least one product.
    std::vector<std::vector<int>> m_productsByClass;
    std::vector<Product> m_products;
    std::vector<int> m_popular; // products ordered by popularity (a shuffled order)

    std::vector<Bill> m_bills;
    std::vector<GoodsLine> m_goods;
    std::vector<SettleLine> m_settle;
    std::vector<FeeLine> m_fees;

    // Stock on hand for picks of outgoing goods.
    std::unique_ptr<IndexSet> m_inStock;
    // Open posted business bills per unit, oldest first; [0] sales, [1] purchases.
    std::array<std::vector<std::deque<int>>, 2> m_open;
    // Units whose open queue on that side is not empty, so settlements can pick one in O(1).
    std::array<std::unique_ptr<IndexSet>, 2> m_unitsWithOpen;

    // Day texts and stamps are computed once, not for every bill.
    std::vector<QString> m_dayText; // yyyy-MM-dd
    std::vector<QString> m_dayStamp; // yyyyMMdd
    // The last serial used for each kind and day.
    std::array<std::vector<int>, kBillKindCount> m_serials;
};

// A surname plus a given name, with 45% female; the drawn sex is reported through female when
// asked.
QString Generator::personName(bool* female)
{
    static const QStringList surnames
        = words("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 "
                "董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈");
    static const QStringList men = words("伟 强 磊 军 洋 勇 杰 涛 明 超 刚 平 建国 建华 志强 晓东 国平 春生 立新 文博 "
                                         "浩然 宇航 思远 俊杰 振华 鹏飞 德明 永强 小龙 海波");
    static const QStringList women = words(
        "芳 娜 秀英 敏 静 丽 艳 娟 秀兰 霞 桂英 海燕 雪梅 欣怡 佳琪 婷婷 丹丹 晓燕 红梅 玉兰 桂芳 金凤 文静 子涵 慧敏");
    const bool f = m_rng.chance(0.45);
    if (female)
        *female = f;
    return pickWord(m_rng, surnames) + pickWord(m_rng, f ? women : men);
}

QString Generator::mobile()
{
    static const char* const heads[]
        = {"130", "131", "133", "135", "136", "137", "138", "139", "150", "151", "158", "159", "186", "188", "189"};
    // A three-digit prefix plus eight digits makes an 11-digit number. below(15) matches the 15
    // prefixes.
    return QString::fromLatin1(heads[m_rng.below(15)]) + QString::number(m_rng.range(10000000, 99999999));
}

// For example, when "X" is taken and extra is "分公司", the result is "X分公司". If that is taken too,
// numbers are appended cumulatively, giving "X分公司2", then "X分公司23", until a free name is found.
// The result is recorded in used.
QString Generator::uniqueName(QString name, QSet<QString>& used, const QString& extra)
{
    if (used.contains(name))
        name += extra;
    for (int n = 2; used.contains(name); ++n)
        name = name + QString::number(n);
    used.insert(name);
    return name;
}

void Generator::makeEmployees()
{
    static const char* const roleNotes[] = {"采购员", "销售员", "仓管员", "会计"};
    static const QStringList roads
        = words("文三路 解放路 人民路 中山路 建设路 新华路 和平路 延安路 学院路 庆春路 体育场路 凤起路");
    // One employee per 20 units, between 6 and 60.
    const int n = std::clamp(m_v.units / 20, 6, 60);
    QSet<QString> used;
    for (int i = 0; i < n; ++i) {
        Employee e;
        bool female = false;
        QString name;
        // Redraws a taken name until 1000 names are in use; after that uniqueName numbers
        // duplicates instead.
        do
            name = personName(&female);
        while (used.contains(name) && used.size() < 1000);
        e.name = uniqueName(name, used, QString());
        e.code = QString::number(i + 1).rightJustified(3, QLatin1Char('0'));
        e.sex = female ? QStringLiteral("女性") : QStringLiteral("男性");
        e.phone = mobile();
        e.addr = QStringLiteral("杭州市") + pickWord(m_rng, roads) + QString::number(m_rng.range(1, 400))
            + QStringLiteral("号");
        // The joining date is 30 to 3000 days before the first bill day.
        e.inDate = m_first.addDays(-m_rng.range(30, 3000)).toString(QLatin1String(kShortDateFormat));
        // Sales staff are the largest group, as in a trading shop.
        e.role = i < 4 ? i : (i % 5 == 0 ? 0 : i % 5 == 4 ? 3 : i % 5 == 3 ? 2 : 1);
        e.note = QString::fromUtf8(roleNotes[e.role]);
        m_byRole[size_t(e.role)].push_back(i);
        m_emps.push_back(e);
    }
}

void Generator::makeUnits()
{
    static const QStringList marks
        = words("恒通 华美 鑫源 宏达 永盛 金鼎 瑞丰 嘉禾 天成 博远 信诚 东方 新宇 佳乐 同创 力帆 德润 兴隆 万家 康宁 "
                "汇丰 盛世 明达 锦程 海川 众诚 安泰 立信 广源 百川 长城 腾飞 隆昌 正大 华联 龙腾 富达 合兴 振兴 金桥");
    static const QStringList buyerTrades = words("商贸 贸易 百货 超市 文化用品 办公设备 餐饮管理 物业管理 电子科技 "
                                                 "信息技术 装饰工程 教育培训 酒店管理 建筑工程 医药连锁");
    static const QStringList makerTrades
        = words("文具制造 纸业 塑料制品 电器 五金制品 食品 日化 工贸 实业 包装材料 电子 家具");
    static const QStringList suffixes = words("有限公司 有限公司 有限责任公司 股份有限公司 商行 经营部");
    static const QStringList others
        = words("物流 快递网点 搬家服务部 广告设计工作室 保洁服务部 维修服务中心 印务中心 会计服务所");
    static const QStringList roads
        = words("人民路 中山路 建设路 新华路 和平路 解放路 工业园路 滨江大道 长江路 黄河路 科技大道 环城北路");

    const int n = m_v.units;
    // For example, 100 units give 22 suppliers, 8 others and 70 customers. Three units give one of
    // each, because each share is at least one, which is why GenerateAccountData requires three
    // units.
    const int suppliers = std::max(1, n * 22 / 100);
    const int otherUnits = std::max(1, n * 8 / 100);
    const int customers = n - suppliers - otherUnits;
    QSet<QString> used;
    int counters[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        // Kinds are assigned in blocks, so unit indices run customers first, then suppliers, then
        // others.
        const int kind = i < customers ? 0 : i < customers + suppliers ? 1 : 2;
        Unit u;
        u.kind = kind;
        const City& city = kCities[m_rng.below(kCityCount)];
        const QString cityName = QString::fromUtf8(city.name);
        QString name;
        if (kind == 2)
            name = cityName + pickWord(m_rng, marks) + pickWord(m_rng, others);
        else
            name = cityName + pickWord(m_rng, marks) + pickWord(m_rng, kind == 0 ? buyerTrades : makerTrades)
                + pickWord(m_rng, suffixes);
        u.name = uniqueName(name, used, QStringLiteral("分公司"));
        // Codes are numbered per kind, for example KH0001, GYS001 and QT001.
        const int no = ++counters[kind];
        static const char* const codePrefix[] = {"KH", "GYS", "QT"};
        u.code = QString::fromLatin1(codePrefix[kind])
            + QString::number(no).rightJustified(kind == 0 ? 4 : 3, QLatin1Char('0'));
        u.type = kind == 0 ? QStringLiteral("客户") : kind == 1 ? QStringLiteral("供应商") : QStringLiteral("其它");
        u.man = personName();
        u.addr = cityName + QStringLiteral("市") + pickWord(m_rng, roads) + QString::number(m_rng.range(1, 999))
            + QStringLiteral("号");
        u.phone
            = QString::fromLatin1(city.areaCode) + QLatin1Char('-') + QString::number(m_rng.range(56000000, 89999999));
        if (m_rng.chance(0.5))
            u.fax = QString::fromLatin1(city.areaCode) + QLatin1Char('-')
                + QString::number(m_rng.range(56000000, 89999999));
        if (m_rng.chance(0.4)) {
            u.email = u.code.toLower() + QStringLiteral("@mail") + QString::number(m_rng.range(1, 9))
                + QStringLiteral(".cn");
            u.url = QStringLiteral("www.") + u.code.toLower() + QStringLiteral(".com.cn");
        }
        // Units of the other kind get no bank, account or tax number; these fields are then
        // written as NULL.
        if (kind != 2) {
            u.bank = QString::fromUtf8(kBanks[m_rng.below(8)]) + cityName + QStringLiteral("分行");
            // Four digits plus fifteen zero-padded digits make a 19-digit account number.
            u.accNo = QString::number(m_rng.range(6200, 6299))
                + QString::number(m_rng.below64(1000000000000000LL)).rightJustified(15, QLatin1Char('0'));
            u.taxNo = QStringLiteral("9133") + QString::number(m_rng.range(1000, 9999)) + QStringLiteral("MA")
                + QString::number(m_rng.range(10000000, 99999999));
        }
        if (m_rng.chance(0.15))
            u.note = kind == 0 ? QStringLiteral("月结客户")
                : kind == 1    ? QStringLiteral("长期合作")
                               : QStringLiteral("服务单位");
        m_unitsByKind[size_t(kind)].push_back(i);
        m_units.push_back(u);
    }
}

void Generator::makeProducts()
{
    // One class per 150 products, at least min(3, products) and at most the number of categories.
    // For example, 100 products give 3 classes and a single product gives 1.
    const int nClasses = std::clamp(m_v.products / 150, std::min(3, m_v.products), kCategoryCount);
    // A random choice of categories, in a fixed order for the class list.
    std::vector<int> cats(kCategoryCount);
    for (int i = 0; i < kCategoryCount; ++i)
        cats[size_t(i)] = i;
    // A Fisher–Yates shuffle; its first nClasses entries are the chosen categories.
    for (int i = kCategoryCount - 1; i > 0; --i)
        std::swap(cats[size_t(i)], cats[size_t(m_rng.below(i + 1))]);
    cats.resize(size_t(nClasses));
    // The chosen categories are sorted back into table order, so the class list follows the table.
    std::sort(cats.begin(), cats.end());
    m_productsByClass.resize(size_t(nClasses));
    for (int c : cats)
        m_classes.push_back(QString::fromUtf8(kCategories[c].name));

    struct Vocab {
        QStringList brands, nouns, variants, units;
    };
    std::vector<Vocab> vocab;
    for (int c : cats) {
        const Category& k = kCategories[c];
        vocab.push_back({words(k.brands), words(k.nouns), words(k.variants), words(k.units)});
    }

    static const QStringList notes = words("- - - - - - 热销 新品 季节性商品 畅销款 限量");
    // 21 letters, matching below(21) below.
    static const char letters[] = "ABCDEFGHJKLMNPRSTWXYZ";
    QSet<QString> used;
    for (int i = 0; i < m_v.products; ++i) {
        // The first nClasses products take one class each, so every class has at least one product
        // and pickProductOf never draws from an empty class.
        const int ci = i < nClasses ? i : m_rng.below(nClasses);
        const Category& cat = kCategories[cats[size_t(ci)]];
        const Vocab& w = vocab[size_t(ci)];
        Product p;
        p.classIndex = ci;
        p.cls = m_classes[size_t(ci)];
        // Twelve digits from the class and product index, then the check digit. For example, class
        // 0 and product 5 give 691000000005.
        p.code = ean13(690000000000LL + qint64(10 + ci) * 100000000LL + i);
        p.model = QString(QLatin1Char(letters[m_rng.below(21)])) + QLatin1Char(letters[m_rng.below(21)])
            + QLatin1Char('-') + QString::number(100 + i);
        const QString name
            = pickWord(m_rng, w.brands) + pickWord(m_rng, w.nouns) + QLatin1Char(' ') + pickWord(m_rng, w.variants);
        // The model contains the product's index, so appending it makes the name distinct.
        p.name = uniqueName(name, used, QLatin1Char(' ') + p.model);
        p.unit = pickWord(m_rng, w.units);
        p.fractional = cat.fractional;
        // Log-uniform purchase price within the category's range.
        const double lo = std::log(cat.priceMinCents / 100.0), hi = std::log(cat.priceMaxCents / 100.0);
        p.price = shopPrice(std::exp(lo + (hi - lo) * m_rng.unit()));
        // A markup of 15% to 60%, shop-rounded. If rounding leaves the selling price at or below
        // the cost, it is set one cent above.
        p.outPrice = shopPrice(p.price.toDouble() * (1.15 + 0.45 * m_rng.unit()));
        if (p.outPrice <= p.price)
            p.outPrice = p.price + Money::fromRaw(100);
        p.note = withoutDash(pickWord(m_rng, notes));
        m_productsByClass[size_t(ci)].push_back(i);
        m_products.push_back(p);
    }
    m_popular.resize(m_products.size());
    for (size_t i = 0; i < m_popular.size(); ++i)
        m_popular[i] = int(i);
    // A shuffle gives the popularity order; products at its front are picked most often.
    for (size_t i = m_popular.size() - 1; i > 0; --i)
        std::swap(m_popular[i], m_popular[size_t(m_rng.below(qint64(i) + 1))]);

    // Each unit gets three random classes, whichever kind it is.
    for (size_t i = 0; i < m_units.size(); ++i)
        for (int& c : m_units[i].classes)
            c = m_rng.below(nClasses);
}

// Products sell unevenly: a few sell often, most rarely.
int Generator::pickProductOf(int unitIndex)
{
    // A supplier draws 80% of its lines from its own three classes.
    if (unitIndex >= 0 && m_units[size_t(unitIndex)].kind == 1 && m_rng.chance(0.8)) {
        const auto& cls = m_productsByClass[size_t(m_units[size_t(unitIndex)].classes[size_t(m_rng.below(3))])];
        return cls[size_t(m_rng.below(qint64(cls.size())))];
    }
    const double u = m_rng.unit();
    // Squaring skews picks towards the front of the popularity order. For example, u below 0.5
    // happens half the time and lands in the first quarter. Since u < 1, the index stays below the
    // size.
    return m_popular[size_t(double(m_popular.size()) * u * u)];
}

qint64 Generator::wantedQty(const Product& p, int kind)
{
    const double price = p.price.toDouble();
    int lo = 1, hi = 20;
    switch (kind) {
    case btCKJH:
        lo = price >= 100 ? 1 : 5;
        hi = price >= 500 ? 3 : price >= 100 ? 10 : 90;
        break;
    case btSXCH:
        hi = price >= 500 ? 2 : price >= 100 ? 5 : 30;
        break;
    case btCKTH:
    case btSPCK:
        hi = price >= 100 ? 2 : 10;
        break;
    case btSXTH:
        hi = price >= 100 ? 1 : 5;
        break;
    case btSPRK:
        hi = price >= 100 ? 3 : 50;
        break;
    default:
        break;
    }
    if (p.fractional) // by weight or length: one decimal
        return qint64(m_rng.range(lo * 10, hi * 10)) * (Money::kScale / 10);
    return qint64(m_rng.range(lo, hi)) * Money::kScale;
}

bool Generator::makeGoods(Bill& b, int wantLines)
{
    const int k = b.kind;
    // Outgoing kinds can only take products currently in m_inStock.
    const bool outgoing = k == btCKTH || k == btSXCH || k == btSPCK;
    // Purchases and purchase returns go 90% to suppliers and otherwise to other units. Sales and
    // sales returns go 92% to customers. Non-trade kinds keep unit -1.
    if (k == btCKJH || k == btCKTH)
        b.unit = m_rng.chance(0.9) ? m_rng.pick(m_unitsByKind[1]) : m_rng.pick(m_unitsByKind[2]);
    else if (k == btSXCH || k == btSXTH)
        b.unit = m_rng.chance(0.92) ? m_rng.pick(m_unitsByKind[0]) : m_rng.pick(m_unitsByKind[2]);
    // Purchasing staff handle purchases and purchase returns, sales staff handle other trade
    // bills, and warehouse staff handle the rest.
    b.emp = pickEmployee(k == btCKJH || k == btCKTH ? 0 : isTrade(k) ? 1 : 2);

    // An outgoing bill with nothing in stock fails, and the caller turns it into a purchase. Lines
    // are limited to half the products in stock, at least one. A count bill may go ahead with
    // empty stock.
    if (outgoing || k == btKCPD) {
        if (m_inStock->empty() && k != btKCPD)
            return false;
        wantLines = std::min(wantLines, std::max(1, m_inStock->size() / 2));
    }
    // Each line is a different product, so a bill cannot have more lines than there are products.
    wantLines = std::min(wantLines, int(m_products.size()));

    b.lineBegin = int(m_goods.size());
    Money total;
    int tries = 0;
    // Duplicates and zero quantities are skipped, so attempts are capped at four per wanted line
    // to keep the loop finite.
    while (b.lineCount < wantLines && tries++ < wantLines * 4) {
        int pi;
        if (outgoing || (k == btKCPD && !m_inStock->empty() && m_rng.chance(0.8)))
            pi = m_inStock->pick(m_rng);
        else
            pi = pickProductOf(b.unit);
        // Scans only this bill's lines, which start at lineBegin.
        bool dup = false;
        for (int j = b.lineBegin; j < int(m_goods.size()); ++j)
            dup = dup || m_goods[size_t(j)].product == pi;
        if (dup)
            continue;
        Product& p = m_products[size_t(pi)];
        qint64 qty;
        if (k == btKCPD) {
            // The gain or loss found by a count; a loss never exceeds the stock.
            const qint64 step = p.fractional ? Money::kScale / 10 : Money::kScale;
            // For example, a unit-counted product with 2 in stock gives n from -2 to 3, excluding
            // 0. With no stock only gains are possible.
            const qint64 maxLoss = std::min<qint64>(p.stock / step, p.fractional ? 30 : 3);
            const qint64 maxGain = p.fractional ? 30 : 3;
            qint64 n = 0;
            while (n == 0)
                n = m_rng.range(int(-maxLoss), int(maxGain));
            qty = n * step;
        } else {
            qty = wantedQty(p, k);
            // Outgoing quantities are capped at the stock; a product with none is skipped.
            if (outgoing)
                qty = std::min(qty, p.stock);
            if (qty <= 0)
                continue;
        }
        GoodsLine line{pi, qty, Money(), Money()};
        if (isTrade(k)) {
            line.price = (k == btCKJH || k == btCKTH) ? p.price : p.outPrice;
            if (k == btSXCH && m_rng.chance(0.15)) // a negotiated price for a good customer
                line.price = shopPrice(line.price.toDouble() * (0.9 + 0.08 * m_rng.unit()));
            // A line whose amount rounds to zero or below is skipped.
            line.amount = LineAmount(Money::fromRaw(qty), line.price);
            if (line.amount <= Money())
                continue;
            total += line.amount;
        }
        m_goods.push_back(line);
        ++b.lineCount;
        // Only posted bills move stock, by the kind's stockSign. The product then joins or leaves
        // m_inStock to match its new stock.
        if (b.posted) {
            p.stock += kindOf(k).stockSign * qty;
            if (p.stock > 0)
                m_inStock->insert(pi);
            else
                m_inStock->erase(pi);
        }
    }
    // A bill with no lines returns false so the caller can replace it.
    if (b.lineCount == 0) {
        m_goods.resize(size_t(b.lineBegin));
        return false;
    }
    b.total = total;
    if (isTrade(k) && b.posted) {
        // Posting moves the bill's open amount (the whole bill: nothing is
        // settled before posting) onto the unit's balance.
        Unit& u = m_units[size_t(b.unit)];
        const BillKind& kind = kindOf(k);
        balanceOf(u, kind.balanceColumn) += kind.balanceSign > 0 ? total : -total;
        const int side = sideOf(k);
        // b is m_bills.back() and m_bills is reserved for every bill, so the pointer difference is
        // its index and stays valid.
        m_open[size_t(side)][size_t(b.unit)].push_back(int(&b - m_bills.data()));
        m_unitsWithOpen[size_t(side)]->insert(b.unit);
    }
    return true;
}

bool Generator::makeSettlement(Bill& b, int wantLines)
{
    // Side 0 holds sales bills settled by collections; side 1 holds bills settled by payments.
    const int side = b.kind == btSXSK ? 0 : 1;
    IndexSet& units = *m_unitsWithOpen[size_t(side)];
    // Bills are settled on terms: a week after they were made at the soonest.
    const int dueDay = b.day - kPaymentTermDays;
    // Up to eight random units are tried; one qualifies when its oldest open bill is due. For
    // example, a settlement on day 100 needs an oldest bill from day 93 or earlier.
    for (int tries = 0; tries < 8 && b.unit < 0 && !units.empty(); ++tries) {
        const int u = units.pick(m_rng);
        if (m_bills[size_t(m_open[size_t(side)][size_t(u)].front())].day <= dueDay)
            b.unit = u;
    }
    if (b.unit < 0)
        return false;
    // Seventy per cent of settlements go to an accounts employee; the rest go to sales staff for
    // collections or purchasing staff for payments.
    b.emp = pickEmployee(m_rng.chance(0.7) ? 3 : side == 0 ? 1 : 0);
    std::deque<int>& open = m_open[size_t(side)][size_t(b.unit)];
    b.lineBegin = int(m_settle.size());
    Money total;
    // Oldest first; a bill whose open part is used up leaves the queue.
    for (int n = 0; n < wantLines && !open.empty(); ++n) {
        const int bi = open.front();
        if (m_bills[size_t(bi)].day > dueDay)
            break;
        Bill& bus = m_bills[size_t(bi)];
        // Amounts reserved by drafts are excluded, so posted and draft settlements together never
        // exceed the bill's total.
        const Money available = bus.total - bus.settled - bus.reserved;
        Money part = available;
        // On the last wanted line, or when only one bill is open, there is a 25% chance of a part
        // payment of 30% to 90%, rounded to two decimals. If rounding leaves it at zero or above
        // what is open, the whole open amount is used.
        if ((n == wantLines - 1 || open.size() == 1) && m_rng.chance(0.25)) {
            part = Money::fromRaw(qint64(double(available.raw()) * (0.3 + 0.6 * m_rng.unit()))).rounded(2);
            if (part <= Money() || part > available)
                part = available;
        }
        // The line's sign follows the settleSign of the named bill's kind.
        const Money thisGet = kindOf(bus.kind).settleSign < 0 ? -part : part;
        m_settle.push_back({bi, thisGet, quint8(m_rng.below(settleNotes().size()))});
        ++b.lineCount;
        total += thisGet;
        // A posted settlement adds to the bill's settled amount and a draft only reserves it, so
        // later settlements see less available.
        if (b.posted)
            bus.settled += part;
        else
            bus.reserved += part;
        // A bill settled in full leaves the queue; a part-settled bill stays at the front.
        if (part == available)
            open.pop_front();
    }
    // A unit with nothing left open on this side leaves the set, so it is not drawn again.
    if (open.empty())
        units.erase(b.unit);
    b.total = total;
    if (b.posted) {
        const BillKind& kind = kindOf(b.kind);
        balanceOf(m_units[size_t(b.unit)], kind.balanceColumn) += kind.balanceSign > 0 ? total : -total;
    }
    // False when no due bill gave a line, so the caller can replace the bill.
    return b.lineCount > 0;
}

void Generator::makeFee(Bill& b, int wantLines)
{
    // SRDJ is the income bill; other fee bills take expense items.
    const bool income = b.kind == btSRDJ;
    b.emp = pickEmployee(3);
    b.lineBegin = int(m_fees.size());
    Money total;
    for (int n = 0; n < wantLines; ++n) {
        int fi;
        // Redraws until an item of the right direction comes up.
        do
            fi = m_rng.below(kFeeItemCount);
        while (kFeeItems[fi].income != income);
        // A duplicate item is skipped, not redrawn, so a bill can have fewer lines than wanted.
        // The first line is never a duplicate, so each bill has at least one.
        bool dup = false;
        for (int j = b.lineBegin; j < int(m_fees.size()); ++j)
            dup = dup || m_fees[size_t(j)].fee == fi;
        if (dup)
            continue;
        const FeeItem& f = kFeeItems[fi];
        // A whole number of cents, scaled by 100 into the ten-thousandths Money stores.
        const Money amount = Money::fromRaw(qint64(m_rng.range(f.minYuan * 100, f.maxYuan * 100)) * 100);
        m_fees.push_back({fi, amount, quint8(m_rng.below(feeNotes().size()))});
        ++b.lineCount;
        total += amount;
    }
    b.total = total;
}

// Note, remark and order flag are drawn for every bill in the same order before the shape-specific
// work. Fee bills always succeed.
bool Generator::makeBill(Bill& b, int wantLines)
{
    b.note = quint8(m_rng.below(noteTexts(b.kind).size()));
    b.remark = quint8(m_rng.below(remarkTexts().size()));
    b.orderNo = isTrade(b.kind) && m_rng.chance(0.35);
    if (isGoods(b.kind))
        return makeGoods(b, wantLines);
    if (isSettlement(b.kind))
        return makeSettlement(b, wantLines);
    makeFee(b, wantLines);
    return true;
}

void Generator::planAndMakeBills()
{
    const int B = m_v.bills;
    // The sets are sized by the product and unit counts, since they hold indices.
    m_inStock = std::make_unique<IndexSet>(int(m_products.size()));
    for (auto& s : m_unitsWithOpen)
        s = std::make_unique<IndexSet>(int(m_units.size()));
    for (auto& o : m_open)
        o.resize(m_units.size());
    // Texts for each day of the period, used in codes and timestamps.
    for (int d = 0; d < kDays; ++d) {
        const QDate date = m_first.addDays(d);
        m_dayText.push_back(date.toString(QLatin1String(kShortDateFormat)));
        m_dayStamp.push_back(date.toString(QStringLiteral("yyyyMMdd")));
    }
    for (auto& s : m_serials)
        s.assign(kDays, 0);

    // Bills per day: busier on weekdays and growing over the two years.
    std::vector<double> cumulative(kDays);
    double acc = 0;
    for (int d = 0; d < kDays; ++d) {
        const int dow = m_first.addDays(d).dayOfWeek();
        // Weekend days weigh 0.55 and weekdays 1, and weights grow linearly from 1.0 towards 1.5
        // across the period. For example, a Saturday halfway through weighs 0.55 × 1.25 = 0.6875.
        acc += (dow >= 6 ? 0.55 : 1.0) * (1.0 + 0.5 * d / kDays);
        cumulative[size_t(d)] = acc;
    }
    std::vector<int> perDay(kDays, 0);
    for (int i = 0; i < B; ++i) {
        // Inverse sampling: upper_bound finds the first day whose cumulative weight exceeds x.
        // Since x < acc, the day is always within the period.
        const double x = m_rng.unit() * acc;
        perDay[size_t(std::upper_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin())]++;
    }

    // The kind of each bill; every kind appears at least twice when the
    // volume allows, so that each has posted bills and a draft.
    std::vector<int> kinds(static_cast<size_t>(B));
    std::array<int, kBillKindCount> kindCount{};
    for (int i = 0; i < B; ++i) {
        // The per-mille shares add up to 1000, so r in [0, 1000) always stops within the kinds.
        int r = m_rng.below(1000), k = 0;
        while (r >= kMixPerMille[size_t(k)]) {
            r -= kMixPerMille[size_t(k)];
            ++k;
        }
        kinds[size_t(i)] = k;
        kindCount[size_t(k)]++;
    }
    // For example, with 11 kinds this needs at least 44 bills. A bill from the later half is moved
    // to a kind with fewer than two bills, but only when its own kind keeps more than two.
    if (B >= 4 * kBillKindCount) {
        for (int k = 0; k < kBillKindCount; ++k) {
            while (kindCount[size_t(k)] < 2) {
                const int i = B / 2 + m_rng.below(B - B / 2);
                if (kindCount[size_t(kinds[size_t(i)])] <= 2)
                    continue;
                kindCount[size_t(kinds[size_t(i)])]--;
                kinds[size_t(i)] = k;
                kindCount[size_t(k)]++;
            }
        }
    }
    // The last bill of each kind stays a draft: the one still being worked on.
    std::vector<bool> lastOfKind(static_cast<size_t>(B), false);
    {
        std::array<bool, kBillKindCount> seen{};
        // Walking backwards, the first bill met of each kind that has at least two bills is
        // marked. A kind with a single bill keeps it posted.
        for (int i = B - 1; i >= 0; --i) {
            const int k = kinds[size_t(i)];
            if (!seen[size_t(k)] && kindCount[size_t(k)] >= 2)
                lastOfKind[size_t(i)] = true;
            seen[size_t(k)] = true;
        }
    }

    // Lines: settlement and fee bills have few; goods bills take the rest
    // of the target, adjusted as the actual counts come in.
    int goodsLeft = 0, settleLeft = 0, feeLeft = 0;
    for (int k = 0; k < kBillKindCount; ++k)
        (isGoods(k) ? goodsLeft : isSettlement(k) ? settleLeft : feeLeft) += kindCount[size_t(k)];
    qint64 linesLeft = m_v.lines;
    // The settlement line average starts at 2.5 and is replaced by the actual average as
    // settlement bills are made.
    double settleAvg = 2.5;
    qint64 settleLines = 0, settleBills = 0;
    constexpr double kFeeAvg = 1.4;

    m_bills.reserve(size_t(B));
    m_goods.reserve(size_t(m_v.lines));
    int i = 0;
    for (int d = 0; d < kDays; ++d) {
        const int n = perDay[size_t(d)];
        for (int j = 0; j < n; ++j, ++i) {
            Bill b;
            b.kind = kinds[size_t(i)];
            b.day = d;
            // Bills spread evenly across eleven hours from 08:00 in plan order, plus up to 59
            // seconds, so times rise with the bill's place in the day.
            b.seconds = 8 * 3600 + int(qint64(j) * 11 * 3600 / std::max(1, n)) + m_rng.below(60);
            const bool recent = d >= kDays - 30;
            // Besides the last of each kind, 1.5% of bills stay drafts, or 20% in the final 30
            // days.
            b.posted = !(lastOfKind[size_t(i)] || m_rng.chance(recent ? 0.2 : 0.015));

            int want;
            const int planned = b.kind;
            if (isGoods(planned)) {
                // The lines left after reserving the expected settlement and fee lines are shared
                // over the remaining goods bills. For example, 5000 lines left with 100
                // settlement, 50 fee and 300 goods bills to go gives (5000 − 250 − 70) / 300 =
                // 15.6. Each bill then varies from half to one and a half times that, clamped to 1
                // to 19.
                const double rest = double(linesLeft) - settleLeft * settleAvg - feeLeft * kFeeAvg;
                const double mean = std::clamp(rest / std::max(1, goodsLeft), 1.0, 19.0);
                want = std::clamp(int(mean * (0.5 + m_rng.unit()) + m_rng.unit()), 1, 19);
                goodsLeft--;
            } else if (isSettlement(planned)) {
                want = m_rng.range(1, 5);
                settleLeft--;
            } else {
                // One line, plus one more 30% of the time and another 10% of the time, averages
                // 1.4, which matches kFeeAvg.
                want = 1 + (m_rng.chance(0.3) ? 1 : 0) + (m_rng.chance(0.1) ? 1 : 0);
                feeLeft--;
            }

            m_bills.push_back(b);
            Bill& nb = m_bills.back();
            // makeBill draws note, remark and order flag again for the replacement, with at least
            // three lines.
            if (!makeBill(nb, want)) {
                // Nothing to sell, return or collect yet: the shop buys instead.
                nb.kind = btCKJH;
                nb.unit = -1;
                nb.lineCount = 0;
                makeBill(nb, std::max(want, 3));
            }
            // The average counts the bill's final kind, so replaced bills do not count.
            if (isSettlement(nb.kind)) {
                settleLines += nb.lineCount;
                ++settleBills;
                settleAvg = double(settleLines) / double(settleBills);
            }
            // Actual lines, not wanted ones, are subtracted, so later goods bills make up the
            // difference.
            linesLeft -= nb.lineCount;
            // The serial is counted under the bill's final kind; codes allow five digits per kind
            // and day.
            int& serial = m_serials[size_t(nb.kind)][size_t(d)];
            if (++serial > 99999)
                throw LxError(QStringLiteral("一天的单据超过 99999 张，单据编号无法容纳。"));
            nb.serial = serial;
        }
    }
}

// ---------------------------------------------------------------------------
// Writing. Values are bound; table and column names come from the fixed
// kind table above.

class Insert {
public:
    // One "?" per column. The statement is prepared once and reused for each row; a failed prepare
    // throws with the SQL text.
    Insert(QSqlDatabase& db, const QString& table, const QStringList& columns) : m_q(db)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                    .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!m_q.prepare(m_sql))
            throw LxError(m_q.lastError().text() + QLatin1Char('\n') + m_sql);
    }
    // Binds the next positional value; values must follow the column order.
    Insert& operator<<(const QVariant& v)
    {
        m_q.bindValue(m_n++, v);
        return *this;
    }
    // The position is reset before executing, so the next row binds from the first column again. A
    // failure throws with the SQL text.
    void run()
    {
        m_n = 0;
        if (!m_q.exec())
            throw LxError(m_q.lastError().text() + QLatin1Char('\n') + m_sql);
    }

private:
    QSqlQuery m_q;
    QString m_sql;
    int m_n = 0;
};

// Names are split on commas without trimming, so the lists contain no spaces.
QStringList cols(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','));
}

void Generator::write(QSqlDatabase& db)
{
    // A typed null string, used for columns left empty.
    const QVariant null(QMetaType::fromType<QString>());
    // Master records are dated seven days before the first bill, at 09:00.
    const QString masterStamp = timestamp(m_first.addDays(-7).toString(QLatin1String(kShortDateFormat)), 9 * 3600);
    const QVariant oper(m_oper);

    {
        QSqlQuery q(db);
        // The company row is inserted only when ZlCompany is empty.
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ZlCompany")) && q.next() && q.value(0).toInt() == 0) {
            Insert c(db, QStringLiteral("ZlCompany"),
                cols("CompanyName,CompanyMan,CompanyAddr,CompanyPhone,CompanyFax,CompanyYB,CompanyEMail,CompanyURL,"
                     "CompanyNote"));
            c << QStringLiteral("杭州岚序商贸有限公司") << QStringLiteral("王建国")
              << QStringLiteral("杭州市西湖区文三路 128 号") << QStringLiteral("0571-88561234")
              << QStringLiteral("0571-88561235") << QStringLiteral("310012") << QStringLiteral("sales@lanxu-trade.cn")
              << QStringLiteral("www.lanxu-trade.cn") << QStringLiteral("测试数据账套");
            c.run();
        }
    }

    Insert emp(db, QStringLiteral("ZlEmployee"),
        cols("EmpCode,EmpName,EmpSex,EmpPhone,EmpAddr,EmpInDate,EmpNote,EmpState,OperMan,InputDate,LastModDate"));
    for (const Employee& e : m_emps) {
        emp << e.code << e.name << e.sex << e.phone << e.addr << e.inDate << e.note << QStringLiteral("在职") << oper
            << masterStamp << masterStamp;
        emp.run();
    }

    Insert cus(db, QStringLiteral("ZlCustom"),
        cols("CusCode,CusName,CusMan,CusAddr,CusPhone,CusEmail,CusUrl,CusFax,CusNote,CusBank,CusAccNo,CusTaxNo,CusType,"
             "CusState,InputDate,LastModDate,OperMan,YsMoney,YfMoney"));
    for (const Unit& u : m_units) {
        cus << u.code << u.name << u.man << u.addr << u.phone << textOrNull(u.email) << textOrNull(u.url)
            << textOrNull(u.fax) << textOrNull(u.note) << textOrNull(u.bank) << textOrNull(u.accNo)
            << textOrNull(u.taxNo) << u.type << QStringLiteral("启用") << masterStamp << masterStamp << oper
            << (m_v.allDrafts ? Money() : u.ys).toVariant() << (m_v.allDrafts ? Money() : u.yf).toVariant();
        cus.run();
    }

    Insert cls(db, QStringLiteral("ZlSpClass"), cols("ClsName,OperMan,InputDate,LastModDate"));
    for (const QString& c : m_classes) {
        cls << c << oper << masterStamp << masterStamp;
        cls.run();
    }

    Insert sp(db, QStringLiteral("ZlSpInfo"),
        cols(
            "SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpNote,SpCount,InputDate,LastModDate,OperMan,SpState"));
    for (const Product& p : m_products) {
        sp << p.code << p.name << p.model << p.cls << p.unit << p.price.toVariant() << p.outPrice.toVariant()
           << textOrNull(p.note) << Money::fromRaw(m_v.allDrafts ? 0 : p.stock).toVariant() << masterStamp
           << masterStamp << oper << QStringLiteral("启用");
        sp.run();
    }

    Insert fee(db, QStringLiteral("ZlFeeClass"), cols("FeeName,OperMan,InputDate"));
    for (const FeeItem& f : kFeeItems) {
        fee << QString::fromUtf8(f.name) << oper << masterStamp;
        fee.run();
    }

    // Codes are computed up front because settlement lines name the codes of other bills.
    std::vector<QString> codes(m_bills.size());
    for (size_t i = 0; i < m_bills.size(); ++i) {
        const Bill& b = m_bills[i];
        codes[i] = billCode(b);
    }
    std::vector<QVariant> empNames;
    for (const Employee& e : m_emps)
        empNames.emplace_back(e.name);
    std::vector<std::array<QVariant, 4>> productText;
    for (const Product& p : m_products)
        productText.push_back({QVariant(p.code), QVariant(p.name), QVariant(p.model), QVariant(p.unit)});
    std::array<QStringList, kBillKindCount> notes;
    for (int k = 0; k < kBillKindCount; ++k)
        for (int n = 0; n < noteTexts(k).size(); ++n)
            notes[size_t(k)] << noteText(k, n);

    // One kind at a time, headers then lines, each in number order, so
    // every key goes in at the end of its index.
    for (int k = 0; k < kBillKindCount; ++k) {
        // Table and column names come from the catalogue entry of this kind.
        const BillKind& ki = kindOf(k);
        const QString table = QString::fromLatin1(ki.table);
        const QString lines = QString::fromLatin1(ki.lineTable);
        const QString man = QString::fromLatin1(ki.manColumn), note = QString::fromLatin1(ki.noteColumn);
        std::unique_ptr<Insert> head, line;
        if (isTrade(k)) {
            head = std::make_unique<Insert>(db, table,
                QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"), man, QStringLiteral("UnitCode"),
                    QStringLiteral("TheUnit"), QStringLiteral("UnitPhone"), QStringLiteral("DBillCode"),
                    QStringLiteral("BillMoney"), QStringLiteral("GetedMoney"), QStringLiteral("NotGetMoney"), note,
                    QStringLiteral("IsSH"), QStringLiteral("IsOver"), QStringLiteral("OperMan"),
                    QStringLiteral("InputDate"), QStringLiteral("LastDate")});
            line = std::make_unique<Insert>(
                db, lines, cols("BillCode,SH,SpCode,SpName,SpKg,SpDw,SpQty,SpPrice,SpMoney,SpNote"));
        } else if (isWarehouse(k)) {
            head = std::make_unique<Insert>(db, table,
                QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"), man, note,
                    QString::fromLatin1(ki.remarkColumn), QStringLiteral("IsSH"), QStringLiteral("OperMan"),
                    QStringLiteral("InputDate"), QStringLiteral("LastDate")});
            line = std::make_unique<Insert>(db, lines, cols("BillCode,SH,SpCode,SpName,SpKg,SpDw,SpQty,SpNote"));
        } else if (isSettlement(k)) {
            head = std::make_unique<Insert>(db, table,
                QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"), man, QStringLiteral("UnitCode"),
                    QStringLiteral("TheUnit"), note, QStringLiteral("GetedMoney"), QStringLiteral("OperMan"),
                    QStringLiteral("IsSH"), QStringLiteral("InputDate"), QStringLiteral("LastDate")});
            line = std::make_unique<Insert>(db, lines, cols("BillCode,SH,BusBillCode,BillType,ThisGet,GetNote"));
        } else {
            head = std::make_unique<Insert>(db, table,
                QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"), man, QStringLiteral("BillMoney"), note,
                    QString::fromLatin1(ki.remarkColumn), QStringLiteral("IsSH"), QStringLiteral("OperMan"),
                    QStringLiteral("InputDate"), QStringLiteral("LastDate")});
            line = std::make_unique<Insert>(db, lines, cols("BillCode,SH,FeeName,FeeMoney,FeeNote"));
        }

        for (size_t bi = 0; bi < m_bills.size(); ++bi) {
            const Bill& b = m_bills[bi];
            if (b.kind != k)
                continue;
            const QVariant code(codes[bi]);
            const QString& day = m_dayText[size_t(b.day)];
            const QString stamp = timestamp(day, b.seconds);
            // In all-drafts mode every bill is written unposted, whatever was planned.
            const QVariant posted(b.posted && !m_v.allDrafts ? 1 : 0);
            const QString noteText = notes[size_t(k)][b.note];
            if (isTrade(k)) {
                const Unit& u = m_units[size_t(b.unit)];
                *head << code << day << empNames[size_t(b.emp)] << u.code << u.name << u.phone
                      << (b.orderNo ? QVariant(
                              QStringLiteral("DD") + m_dayStamp[size_t(b.day)] + QString::number(100 + b.serial % 900))
                                    : null)
                      << b.total.toVariant() << (m_v.allDrafts ? Money() : b.settled).toVariant() << b.total.toVariant()
                      << textOrNull(noteText) << posted << 0 << oper << stamp << stamp;
                head->run();
                for (int n = 0; n < b.lineCount; ++n) {
                    const GoodsLine& l = m_goods[size_t(b.lineBegin + n)];
                    const auto& t = productText[size_t(l.product)];
                    *line << code << (n + 1) << t[0] << t[1] << t[2] << t[3] << Money::fromRaw(l.qty).toVariant()
                          << l.price.toVariant() << l.amount.toVariant() << null;
                    line->run();
                }
            } else if (isWarehouse(k)) {
                *head << code << day << empNames[size_t(b.emp)] << textOrNull(noteText)
                      << textOrNull(withoutDash(remarkTexts()[b.remark])) << posted << oper << stamp << stamp;
                head->run();
                for (int n = 0; n < b.lineCount; ++n) {
                    const GoodsLine& l = m_goods[size_t(b.lineBegin + n)];
                    const auto& t = productText[size_t(l.product)];
                    *line << code << (n + 1) << t[0] << t[1] << t[2] << t[3] << Money::fromRaw(l.qty).toVariant()
                          << null;
                    line->run();
                }
            } else if (isSettlement(k)) {
                const Unit& u = m_units[size_t(b.unit)];
                *head << code << day << empNames[size_t(b.emp)] << u.code << u.name << textOrNull(noteText)
                      << b.total.toVariant() << oper << posted << stamp << stamp;
                head->run();
                for (int n = 0; n < b.lineCount; ++n) {
                    const SettleLine& l = m_settle[size_t(b.lineBegin + n)];
                    *line << code << (n + 1) << QVariant(codes[size_t(l.bill)])
                          << QString::fromUtf8(kindOf(m_bills[size_t(l.bill)].kind).businessText)
                          << l.thisGet.toVariant() << textOrNull(withoutDash(settleNotes()[l.note]));
                    line->run();
                }
            } else {
                *head << code << day << empNames[size_t(b.emp)] << b.total.toVariant() << textOrNull(noteText)
                      << textOrNull(withoutDash(remarkTexts()[b.remark])) << posted << oper << stamp << stamp;
                head->run();
                for (int n = 0; n < b.lineCount; ++n) {
                    const FeeLine& l = m_fees[size_t(b.lineBegin + n)];
                    *line << code << (n + 1) << QString::fromUtf8(kFeeItems[l.fee].name) << l.amount.toVariant()
                          << textOrNull(withoutDash(feeNotes()[l.note]));
                    line->run();
                }
            }
        }
    }
}

GeneratedData Generator::summary() const
{
    GeneratedData s;
    s.employees = int(m_emps.size());
    s.units = int(m_units.size());
    s.productClasses = int(m_classes.size());
    s.products = int(m_products.size());
    s.feeItems = kFeeItemCount;
    s.bills = int(m_bills.size());
    for (const Bill& b : m_bills) {
        s.lines += b.lineCount;
        if (!b.posted)
            ++s.drafts;
    }
    s.firstDay = m_first;
    s.lastDay = m_last;
    if (m_v.allDrafts) {
        // In the order the stock ledger replays written bills (day, number,
        // kind), so posting them one by one moves stock at the same costs;
        // a day's settlements after its goods bills, which they may name.
        std::vector<const Bill*> posted;
        for (const Bill& b : m_bills)
            if (b.posted)
                posted.push_back(&b);
        const auto sortKey = [this](const Bill* b) {
            // Sorted by day, then goods bills before settlements, then code, then table name; the
            // stable sort keeps equal keys in plan order.
            return std::tuple(b->day, isSettlement(b->kind), billCode(*b), QLatin1String(kindOf(b->kind).table));
        };
        std::stable_sort(
            posted.begin(), posted.end(), [&](const Bill* x, const Bill* y) { return sortKey(x) < sortKey(y); });
        for (const Bill* b : posted)
            s.toPost.emplace_back(TBillType(b->kind), billCode(*b));
    }
    return s;
}

} // namespace

GeneratedData GenerateAccountData(QSqlDatabase db, const DataVolume& v)
{
    // Products must be at least 1 and units at least 3, one of each unit kind. For example, 1000
    // bills need between 1000 and 19000 lines, matching one to nineteen lines per goods bill.
    if (v.products < 1 || v.units < 3 || v.bills < 0)
        throw LxError(QStringLiteral("数据量不合理：至少需要 1 种商品和 3 个往来单位。"));
    if (v.lines < v.bills || v.lines > qint64(v.bills) * 19)
        throw LxError(QStringLiteral("明细行数须在单据数的 1 到 19 倍之间。"));
    if (!db.isOpen())
        throw LxError(QStringLiteral("账套没有打开。"));

    // Every master table and bill header table must be empty before anything is generated.
    QSqlQuery q(db);
    static const char* const mustBeEmpty[] = {"ZlEmployee", "ZlCustom", "ZlSpClass", "ZlSpInfo", "ZlFeeClass"};
    for (const char* t : mustBeEmpty) {
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)) || !q.next())
            throw LxError(q.lastError().text());
        if (q.value(0).toLongLong() != 0)
            throw LxError(
                QStringLiteral("账套中已经有数据（%1），只能向新建的空账套生成数据。").arg(QString::fromLatin1(t)));
    }
    for (const BillKind& k : BillKinds()) {
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(k.table)) || !q.next())
            throw LxError(q.lastError().text());
        if (q.value(0).toLongLong() != 0)
            throw LxError(QStringLiteral("账套中已经有数据（%1），只能向新建的空账套生成数据。")
                              .arg(QString::fromLatin1(k.table)));
    }
    // Rows are credited to the admin user's name when one is found, otherwise to the default name.
    QString oper = QStringLiteral("超级管理员");
    if (q.exec(QStringLiteral("SELECT UserName FROM ZlUserInfo WHERE UserCode='admin'")) && q.next()
        && !q.value(0).toString().isEmpty())
        oper = q.value(0).toString();
    // The query is finished so it holds no result set while the transaction runs.
    q.finish();

    // Everything is built in memory before the transaction, so a failure during generation leaves
    // the database untouched.
    Generator g(v, oper);
    g.build();
    if (!db.transaction())
        throw LxError(db.lastError().text());
    try {
        // The rows and the stock ledger are written in one transaction; any exception rolls it
        // back and is rethrown.
        LoadIntoBareTables(db, [&] {
            g.write(db);
            // The generated posted bills count as posted in date order.
            BuildStockLedger(db, CurrentTimestamp());
        });
        if (!db.commit())
            throw LxError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
    // The summary is returned only after a successful commit.
    return g.summary();
}

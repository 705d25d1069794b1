-- Mazurel's clinic database (OK.db).
-- Text columns compare without regard to Latin case, as the original engine did.
-- Money and quantities are plain SQLite numbers in natural units (12.5 yuan),
-- so criteria such as 卖出单价 >= 10 and sum(b.数量*a.剂数) work as written.
-- Rows refer to other rows by the decimal text of their ID (类别ID, 药方主表ID).

CREATE TABLE 类别表 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  类别名称 TEXT COLLATE NOCASE,
  一级科目名 TEXT COLLATE NOCASE,
  说明 TEXT COLLATE NOCASE
);

CREATE TABLE 药品表 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  类别ID TEXT COLLATE NOCASE,
  药品名 TEXT COLLATE NOCASE,
  品种 TEXT COLLATE NOCASE,
  规格 TEXT COLLATE NOCASE,
  单位 TEXT COLLATE NOCASE,
  买入单价 NUMERIC,
  卖出单价 NUMERIC,
  库存量 NUMERIC,
  输入码 TEXT COLLATE NOCASE,
  说明 TEXT COLLATE NOCASE
);
CREATE INDEX 药品表_类别ID ON 药品表(类别ID);
CREATE INDEX 药品表_输入码 ON 药品表(输入码);
CREATE INDEX 药品表_药品名 ON 药品表(药品名);

CREATE TABLE 药方主表 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  类别ID TEXT COLLATE NOCASE,
  药方名 TEXT COLLATE NOCASE,
  说明 TEXT COLLATE NOCASE,
  说明2 TEXT COLLATE NOCASE,
  单据号 TEXT COLLATE NOCASE,
  病历ID INTEGER,
  姓名 TEXT COLLATE NOCASE,
  性别 TEXT COLLATE NOCASE,
  年龄 TEXT COLLATE NOCASE,
  日期 TEXT COLLATE NOCASE,
  医师 TEXT COLLATE NOCASE,
  医嘱 TEXT COLLATE NOCASE,
  用法用量 TEXT COLLATE NOCASE,
  剂数 INTEGER,
  扣减库存次数 INTEGER,
  挂号费 NUMERIC,
  其它费 NUMERIC,
  处方金额 NUMERIC,
  处方总金额 NUMERIC
);
CREATE INDEX 药方主表_类别ID ON 药方主表(类别ID);
CREATE INDEX 药方主表_病历ID ON 药方主表(病历ID);
CREATE INDEX 药方主表_单据号 ON 药方主表(单据号);

-- The widths of the line columns are enforced, so an over-long value fails
-- the statement with a clear message instead of being stored.
CREATE TABLE 药方从表 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  药方主表ID TEXT COLLATE NOCASE CONSTRAINT "药方主表ID 超过50个字符" CHECK (length(药方主表ID) <= 50),
  药品名 TEXT COLLATE NOCASE CONSTRAINT "药品名 超过50个字符" CHECK (length(药品名) <= 50),
  规格 TEXT COLLATE NOCASE CONSTRAINT "规格 超过50个字符" CHECK (length(规格) <= 50),
  单位 TEXT COLLATE NOCASE CONSTRAINT "单位 超过50个字符" CHECK (length(单位) <= 50),
  数量 NUMERIC,
  备注 TEXT COLLATE NOCASE CONSTRAINT "备注 超过255个字符" CHECK (length(备注) <= 255),
  单价 NUMERIC,
  小计 NUMERIC
);
CREATE INDEX 药方从表_药方主表ID ON 药方从表(药方主表ID);

-- The templates whose line text (药方主表.说明2) was turned into lines, with
-- the number of lines written, written in the conversion's transaction. A
-- template listed here never has its line text read for lines again, and
-- the library query no longer finds it by that text. Written "if not
-- exists": upgradeClinicSchema() adds it to an older file.
CREATE TABLE IF NOT EXISTS 药方项转换表 (
  药方主表ID TEXT COLLATE NOCASE PRIMARY KEY,
  项数 INTEGER
);

CREATE TABLE 病历表 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  病历编号 TEXT COLLATE NOCASE,
  姓名 TEXT COLLATE NOCASE,
  性别 TEXT COLLATE NOCASE,
  年龄 TEXT COLLATE NOCASE,
  联系方式 TEXT COLLATE NOCASE,
  身份证号 TEXT COLLATE NOCASE,
  首诊日期 TEXT COLLATE NOCASE,
  药物过敏史 TEXT COLLATE NOCASE,
  主诉 TEXT COLLATE NOCASE,
  病史 TEXT COLLATE NOCASE,
  体检 TEXT COLLATE NOCASE,
  诊断 TEXT COLLATE NOCASE,
  处理意见 TEXT COLLATE NOCASE,
  复诊记录 TEXT COLLATE NOCASE
);
CREATE INDEX 病历表_姓名 ON 病历表(姓名);

CREATE TABLE 用户表 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  用户名 TEXT COLLATE NOCASE,
  登陆名 TEXT COLLATE NOCASE,
  密码 TEXT COLLATE NOCASE
);

CREATE TABLE 设置表 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  诊所名称 TEXT COLLATE NOCASE,
  默认登陆名 TEXT COLLATE NOCASE,
  默认密码 TEXT COLLATE NOCASE
);

-- Settings of the clinic by name, beside 设置表 (whose columns older files
-- fix): 首选规格 names the 规格 (such as 饮片) a template line without one
-- takes when its drug has it. Written "if not exists": upgradeClinicSchema()
-- gives older files the table.
CREATE TABLE IF NOT EXISTS 设置项表 (
  名称 TEXT COLLATE NOCASE PRIMARY KEY,
  值 TEXT COLLATE NOCASE
);

-- Indexes for the queries and statistics over many years of prescriptions.
-- Written "if not exists" / "if exists": upgradeClinicSchema() runs these
-- statements on every clinic database it opens, so older files get them too.
CREATE INDEX IF NOT EXISTS 药方主表_日期 ON 药方主表(日期);
CREATE INDEX IF NOT EXISTS 病历表_首诊日期 ON 病历表(首诊日期);
-- The searches for prescriptions containing a drug ask, for every
-- prescription, whether one of its lines has that drug name. With both
-- columns in one index the engine answers from the index alone, in a narrow
-- part of it, instead of reading each prescription's lines from the table.
-- The index on the drug name alone, which older files have, is a prefix of it
-- and goes.
CREATE INDEX IF NOT EXISTS 药方从表_药品名_药方主表ID ON 药方从表(药品名, 药方主表ID);
DROP INDEX IF EXISTS 药方从表_药品名;

-- The stock ledger: one row for every change of 药品表.库存量, written in the
-- transaction that makes the change, so that a drug's rows always add up to
-- its stock. 类型: 期初 (the stock a drug had when the ledger began, or a new
-- drug's first stock), 入库 (a delivery), 扣减 (a prescription dispensed),
-- 盘点 (a stocktake's difference), 调整 (a stock typed in the inventory
-- window), 作废 (a delivery reversed). 单据号 names the document: the
-- delivery's or stocktake's ID, or the prescription's 单据号. The rows of a
-- deleted drug stay.
CREATE TABLE IF NOT EXISTS 库存流水 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  药品ID INTEGER NOT NULL,
  时间 TEXT COLLATE NOCASE NOT NULL,
  类型 TEXT COLLATE NOCASE NOT NULL CONSTRAINT 库存流水_类型 CHECK (类型 IN ('期初', '入库', '扣减', '盘点', '调整', '作废')),
  变动量 NUMERIC NOT NULL,
  变动后库存 NUMERIC NOT NULL,
  单据号 TEXT COLLATE NOCASE,
  操作员 TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS 库存流水_药品ID ON 库存流水(药品ID, 时间);
-- A prescription's deductions are counted by its 单据号 before it is deducted again.
CREATE INDEX IF NOT EXISTS 库存流水_单据号 ON 库存流水(单据号, 类型);

-- Deliveries. A posted delivery is never edited. A reversal is a delivery
-- row of its own whose 作废单ID names the delivery it takes back (at most one).
CREATE TABLE IF NOT EXISTS 进货单 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  供应商 TEXT COLLATE NOCASE,
  日期 TEXT COLLATE NOCASE NOT NULL,
  送货单号 TEXT COLLATE NOCASE,
  作废单ID INTEGER,
  操作员 TEXT COLLATE NOCASE,
  时间 TEXT COLLATE NOCASE NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS 进货单_作废单ID ON 进货单(作废单ID);
CREATE INDEX IF NOT EXISTS 进货单_日期 ON 进货单(日期);

CREATE TABLE IF NOT EXISTS 进货明细 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  进货单ID INTEGER NOT NULL,
  药品ID INTEGER NOT NULL,
  药品名 TEXT COLLATE NOCASE,
  规格 TEXT COLLATE NOCASE,
  单位 TEXT COLLATE NOCASE,
  数量 NUMERIC NOT NULL,
  进价 NUMERIC,
  批号 TEXT COLLATE NOCASE,
  有效期 TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS 进货明细_进货单ID ON 进货明细(进货单ID);
CREATE INDEX IF NOT EXISTS 进货明细_有效期 ON 进货明细(有效期);

-- Stocktakes: the stock as read when the sheet was opened, the counted
-- quantity and their difference, per drug.
CREATE TABLE IF NOT EXISTS 盘点单 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  类别ID TEXT COLLATE NOCASE,
  时间 TEXT COLLATE NOCASE NOT NULL,
  操作员 TEXT COLLATE NOCASE
);
CREATE TABLE IF NOT EXISTS 盘点明细 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  盘点单ID INTEGER NOT NULL,
  药品ID INTEGER NOT NULL,
  账面数 NUMERIC,
  实盘数 NUMERIC,
  差异 NUMERIC
);
CREATE INDEX IF NOT EXISTS 盘点明细_盘点单ID ON 盘点明细(盘点单ID);

-- A drug's minimum stock. The stock reminder lists drugs below it.
CREATE TABLE IF NOT EXISTS 药品库存下限 (
  药品ID INTEGER PRIMARY KEY,
  最低库存 NUMERIC NOT NULL
);

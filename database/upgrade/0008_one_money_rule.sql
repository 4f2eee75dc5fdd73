-- Amounts of money are checked by one rule, zk_require_money, with the sign
-- as its parameter; counts (bytes, pages) by zk_require_count. The three
-- checks they replace go.

DROP FUNCTION IF EXISTS zk_require_sum(numeric, text);
DROP FUNCTION IF EXISTS zk_require_amount(numeric, text);
DROP FUNCTION IF EXISTS zk_require_not_negative(numeric, text);
GO

-- A sale of goods carries the price the desk showed, so that the till and the
-- shift's figures cannot disagree; the form without it goes.

DROP FUNCTION IF EXISTS "ServiceToSell"(text, integer, timestamp without time zone);
GO

-- The goods catalogue: read by every login, changed only with
-- fnBossOptions. The desk finds goods by name, so a name is used by one
-- item only; removed goods stay, marked, for their sales. A sale keeps the
-- name and price it was sold at. A change of an item carries the version of
-- the row the goods page showed and is refused (ZK005) when it changed since.

CREATE OR REPLACE FUNCTION zk_check_goods(goods_name text, price numeric, except_id integer)
RETURNS numeric
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_name(goods_name, 'goods'), zk_require_money(price, 'price', 'not_negative');
    -- the goods page holds a name to the same length, so it says so before the database does
    IF length(goods_name) > 100 THEN
        RAISE EXCEPTION 'invalid value for parameter "goods": a name of % characters (at most 100)',
                length(goods_name)
            USING ERRCODE = '22023';
    END IF;
    IF EXISTS (SELECT 1 FROM servicesbase s
                WHERE s.name = goods_name AND s.isdelete = 0 AND s.id IS DISTINCT FROM except_id) THEN
        RAISE EXCEPTION 'goods named "%" already exist', goods_name
            USING ERRCODE = '23505';
    END IF;
    RETURN round(price, 2);
END
$$;
COMMENT ON FUNCTION zk_check_goods(text, numeric, integer) IS
    'Returns price rounded to cents; 22004 for NULL, 22023 for a blank name, a name longer than 100 characters or a price below 0 or above 1e9, 23505 when other goods (than except_id) that are not removed have the name.';
GO

CREATE OR REPLACE FUNCTION zk_goods_id(goods_name text)
RETURNS integer
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_id integer;
BEGIN
    SELECT s.id INTO v_id FROM servicesbase s
     WHERE s.name = zk_require_value(goods_name, 'goods') AND s.isdelete = 0
     ORDER BY s.id LIMIT 1 FOR UPDATE;
    IF v_id IS NULL THEN
        RAISE EXCEPTION 'goods "%" do not exist', goods_name
            USING ERRCODE = 'P0002';
    END IF;
    RETURN v_id;
END
$$;
COMMENT ON FUNCTION zk_goods_id(text) IS
    'Locks and returns the id of the goods named goods_name that are not removed; P0002 when there are none, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION zk_goods_as_shown(goods_name text, shown bigint)
RETURNS integer
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_id integer := zk_goods_id(goods_name);
BEGIN
    PERFORM zk_require_version(format('goods "%s"', goods_name), (SELECT s.xmin FROM servicesbase s WHERE s.id = v_id),
                               shown);
    RETURN v_id;
END
$$;
COMMENT ON FUNCTION zk_goods_as_shown(text, bigint) IS
    'Locks and returns the id of the goods named goods_name (zk_goods_id); 22004 for a NULL version shown, ZK005 when the goods changed since they were read at that version.';
GO

CREATE OR REPLACE FUNCTION "ServicesBaseSelect"()
RETURNS TABLE (id integer, name text, price numeric, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT s.id, s.name, s.price, zk_row_version(s.xmin)
          FROM servicesbase s WHERE s.isdelete = 0 ORDER BY s.id;
END
$$;
COMMENT ON FUNCTION "ServicesBaseSelect"() IS
    'The goods that are not removed, in row order: id, name, price and the row''s version. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "ServicesBaseAdd"("goods" text, "price" numeric)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_price numeric;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    LOCK TABLE servicesbase IN SHARE ROW EXCLUSIVE MODE;
    v_price := zk_check_goods("ServicesBaseAdd"."goods", "ServicesBaseAdd"."price", NULL);
    INSERT INTO servicesbase (name, price) VALUES ("ServicesBaseAdd"."goods", v_price);
END
$$;
COMMENT ON FUNCTION "ServicesBaseAdd"(text, numeric) IS
    'Requires fnBossOptions. Adds goods with this name and price (rounded to cents). 23505 for a name other goods have, 22023 for a blank name, a name longer than 100 characters or a price below 0 or above 1e9, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "ServicesBaseUpdate"("oldgoods" text, "newgoods" text, "newprice" numeric, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_id    integer;
    v_price numeric;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    LOCK TABLE servicesbase IN SHARE ROW EXCLUSIVE MODE;
    v_id := zk_goods_as_shown("ServicesBaseUpdate"."oldgoods", "ServicesBaseUpdate"."version");
    v_price := zk_check_goods("ServicesBaseUpdate"."newgoods", "ServicesBaseUpdate"."newprice", v_id);
    -- past sales keep the name and price they were sold at
    UPDATE servicesbase s SET name = "ServicesBaseUpdate"."newgoods", price = v_price WHERE s.id = v_id;
END
$$;
COMMENT ON FUNCTION "ServicesBaseUpdate"(text, text, numeric, bigint) IS
    'Requires fnBossOptions. Renames and re-prices the goods named oldgoods; past sales keep what they were sold at. version is the goods'' as ServicesBaseSelect returned it: ZK005 when they changed since (nothing is written), 22004 for NULL. P0002 for unknown goods, otherwise the checks of ServicesBaseAdd.';
GO

CREATE OR REPLACE FUNCTION "ServicesBaseDelete"("goods" text, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    v_id := zk_goods_as_shown("ServicesBaseDelete"."goods", "ServicesBaseDelete"."version");
    UPDATE servicesbase s SET isdelete = 1 WHERE s.id = v_id;
END
$$;
COMMENT ON FUNCTION "ServicesBaseDelete"(text, bigint) IS
    'Requires fnBossOptions. Removes the goods named goods from the catalogue; their sales stay. P0002 for unknown goods, ZK005 when they changed since they were read at version, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "ServiceToSell"("goods" text, "count" integer, "now" timestamp without time zone,
                                           "price" numeric)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user   integer := zk_caller_id();
    v_count  integer;
    v_price  numeric;
    v_moment timestamp(0) without time zone;
    v_item   servicesbase%ROWTYPE;
BEGIN
    PERFORM zk_require_not_manager('sales of goods');
    PERFORM zk_require_right('fnSideline');
    v_count := zk_require_value("ServiceToSell"."count", 'count');
    IF v_count < 1 OR v_count > 100 THEN
        RAISE EXCEPTION 'invalid value for parameter "count": % (1 to 100)', v_count
            USING ERRCODE = '22023';
    END IF;
    v_price := zk_require_money("ServiceToSell"."price", 'price', 'not_negative');
    v_moment := zk_require_money_moment("ServiceToSell"."now", 'now');
    -- the row stays locked to the end of the sale, so a price change waits for it
    SELECT * INTO v_item FROM servicesbase s WHERE s.id = zk_goods_id("ServiceToSell"."goods");
    -- the customer pays what the operator told him, or nothing is sold
    IF v_item.price <> v_price THEN
        RAISE EXCEPTION 'the price of "%" is % now, not %', v_item.name, v_item.price, v_price
            USING ERRCODE = 'ZK005', HINT = 'The goods changed since the desk read them.';
    END IF;
    INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, operator)
    VALUES (v_item.id, v_item.name, v_item.price, v_count, v_item.price * v_count, v_moment, v_user);
END
$$;
COMMENT ON FUNCTION "ServiceToSell"(text, integer, timestamp without time zone, numeric) IS
    'Records the sale of count (1 to 100, else 22023) pieces of the goods named goods at the moment now (to the second) by the calling login, at price, the price the desk showed: ZK005 when the goods cost another price now (nothing is sold), 22023 for a price that is no amount of money. The sale keeps the name and price with summa = price * count. Requires fnSideline; a manager is refused (42501). P0002 for goods that do not exist or are removed; 22004 for NULL; ZK002 when now lies further from the database''s clock than MomentToleranceMinutes; ZK003 when it lies before the last close of a shift.';
GO

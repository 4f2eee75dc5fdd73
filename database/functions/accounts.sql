-- Prepaid customer accounts, their money and the discount table.
--
-- The balance changes only here and in the session functions, always
-- together with a row of accountsmoney that keeps the signed amount and
-- the balance it left, so that a report can replay every movement.
--
-- Customer passwords reach the database only as the Argon2id strings the
-- server makes (libsodium's crypto_pwhash_str): a text in any other form
-- is refused, so a clear password can never be stored or read back. No
-- login reads the hash or the codes back either: the database checks a
-- customer's logon itself (account_logon.sql), and only the management
-- reads the codes, for the card the customer is given.
--
-- The desk pays money in and unblocks accounts: staff and technical logins
-- that hold fnCompStart, and the management. Everything else that changes an
-- account (creating, editing, deleting, new codes, paying back) is the
-- management's alone, whose logins are managers and write no sessions.
--
-- A change of an account or of a row of the discount table carries the
-- version of the row that the window showed and is refused (ZK005) when the
-- row changed since; money moved on the account since counts as a change.

CREATE OR REPLACE FUNCTION zk_require_account_writer()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF zk_caller_group() = 3 THEN
        RETURN;
    END IF;
    PERFORM zk_require_not_manager('accounts');
    PERFORM zk_require_right('fnCompStart');
END
$$;
COMMENT ON FUNCTION zk_require_account_writer() IS
    'Raises 42501 unless the calling login is a management login, or a login that is no manager and holds fnCompStart.';
GO

CREATE OR REPLACE FUNCTION zk_require_account_manager(what text)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF zk_caller_group() <> 3 THEN
        RAISE EXCEPTION 'permission denied: only the management may % an account', what
            USING ERRCODE = '42501';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_account_manager(text) IS
    'Raises 42501 unless the calling login is a management login; what names the refused work in the message.';
GO

CREATE OR REPLACE FUNCTION zk_require_seccodes(codes text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_value(codes, 'seccodes');
    -- twenty codes of four digits; anything shorter would leave the
    -- customer with empty codes that match an empty answer
    IF codes !~ '^[0-9]{80}$' THEN
        RAISE EXCEPTION 'invalid value for parameter "seccodes": expected exactly 80 decimal digits'
            USING ERRCODE = '22023';
    END IF;
    RETURN codes;
END
$$;
COMMENT ON FUNCTION zk_require_seccodes(text) IS
    'Returns codes; 22004 when it is NULL, 22023 unless it is exactly 80 decimal digits.';
GO

CREATE OR REPLACE FUNCTION zk_is_password_hash(pw text)
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    -- The encoded form of crypto_pwhash_str: version, cost, salt and hash,
    -- the last two in unpadded base64. The same pattern guards the table.
    RETURN octet_length(pw) <= 512
       AND pw ~ '^[$]argon2id[$]v=[0-9]+[$]m=[0-9]+,t=[0-9]+,p=[0-9]+[$][A-Za-z0-9+/]+[$][A-Za-z0-9+/]+$';
END
$$;
COMMENT ON FUNCTION zk_is_password_hash(text) IS
    'True when pw is an encoded Argon2id hash ($argon2id$v=..$m=..,t=..,p=..$salt$hash, at most 512 bytes).';
GO

CREATE OR REPLACE FUNCTION zk_lock_account(id_account integer, usable boolean)
RETURNS accounts
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_acc accounts%ROWTYPE;
BEGIN
    IF id_account IS NULL THEN
        RAISE EXCEPTION 'the account number must not be NULL'
            USING ERRCODE = '22004';
    END IF;
    SELECT * INTO v_acc FROM accounts a WHERE a.id = id_account AND a.isdelete = 0 FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'account % does not exist', id_account
            USING ERRCODE = 'P0002';
    END IF;
    IF usable AND NOT v_acc.isenabled THEN
        RAISE EXCEPTION 'account % is switched off', id_account
            USING ERRCODE = '55000';
    END IF;
    IF usable AND v_acc.isblocked THEN
        RAISE EXCEPTION 'account % is blocked', id_account
            USING ERRCODE = '55000';
    END IF;
    RETURN v_acc;
END
$$;
COMMENT ON FUNCTION zk_lock_account(integer, boolean) IS
    'Locks and returns the account id_account. 22004 for NULL; P0002 when it does not exist or is deleted; with usable, 55000 when it is switched off or blocked.';
GO

CREATE OR REPLACE FUNCTION zk_account_as_shown(id_account integer, shown bigint)
RETURNS accounts
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_acc accounts%ROWTYPE := zk_lock_account(id_account, false);
BEGIN
    PERFORM zk_require_version(format('account %s', id_account), (SELECT a.xmin FROM accounts a WHERE a.id = v_acc.id),
                               shown);
    RETURN v_acc;
END
$$;
COMMENT ON FUNCTION zk_account_as_shown(integer, bigint) IS
    'Locks and returns the account id_account as zk_lock_account does (22004, P0002); 22004 for a NULL version shown and ZK005 when the account changed since it was read at that version.';
GO

CREATE OR REPLACE FUNCTION zk_require_funds(acc accounts, amount numeric)
RETURNS void
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    -- zerobalance may be negative: the club then gives credit down to it
    IF acc.balance - amount < acc.zerobalance THEN
        RAISE EXCEPTION 'balance too low: account % holds %, % would take it below its limit %',
                acc.id, acc.balance, amount, acc.zerobalance
            USING ERRCODE = 'ZK001';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_funds(accounts, numeric) IS
    'Raises ZK001 (balance too low) when taking amount off the account acc would leave its balance below its zerobalance.';
GO

CREATE OR REPLACE FUNCTION zk_account_move(id_account integer, amount numeric, move_kind text, id_session integer,
                                at_moment timestamp without time zone, id_user integer)
RETURNS numeric
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_balance numeric;
BEGIN
    -- The accumulated total, which the discount table is keyed on, grows
    -- only with money paid in at the desk. A deleted account still takes
    -- back the unspent money of a session it paid for.
    UPDATE accounts a
       SET balance = a.balance + amount,
           summary = a.summary + CASE WHEN move_kind = 'pay' THEN amount ELSE 0 END
     WHERE a.id = id_account
    RETURNING a.balance INTO v_balance;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'account % does not exist', id_account
            USING ERRCODE = 'P0002';
    END IF;
    INSERT INTO accountsmoney (idaccounts, moment, summa, balance, kind, idsessions, operator)
    VALUES (id_account, date_trunc('second', at_moment), amount, v_balance, move_kind, id_session, id_user);
    RETURN v_balance;
END
$$;
COMMENT ON FUNCTION zk_account_move(integer, numeric, text, integer, timestamp without time zone, integer) IS
    'Adds the signed amount to the balance of the account id_account (and to its summary for kind pay) and records the movement with its kind, session, moment, operator and the balance after it; returns that balance. No checks beyond the account''s existence (P0002).';
GO

CREATE OR REPLACE FUNCTION zk_account_discount(acc accounts)
RETURNS integer
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
    -- A privileged account has its own discount; any other the table's row
    -- with the greatest summary it has reached.
    SELECT CASE WHEN acc.isprivileged THEN acc.privilegeddiscount
                ELSE coalesce((SELECT d.discount FROM accountsdiscount d
                                WHERE d.summary <= acc.summary
                                ORDER BY d.summary DESC LIMIT 1), 0) END
$$;
COMMENT ON FUNCTION zk_account_discount(accounts) IS
    'The percent off the price of time for the account acc: its privilegeddiscount when it is privileged, else the discount of the row of accountsdiscount with the greatest summary not above its summary, 0 when there is none.';
GO

CREATE OR REPLACE FUNCTION "AccountsSelect"("number" integer DEFAULT NULL)
RETURNS TABLE (id integer, name text, haspassword boolean, email text, phone text, balance numeric,
               isenabled boolean, isblocked boolean, isprivileged boolean, "privilegedDiscount" integer,
               "zeroBalance" numeric, summary numeric, discount integer, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    -- neither the hash nor the codes: the database checks logons itself
    -- (account_logon.sql) and only the management reads codes
    RETURN QUERY
        SELECT a.id, a.name, a.password <> '', a.email, a.phone, a.balance, a.isenabled, a.isblocked,
               a.isprivileged, a.privilegeddiscount, a.zerobalance, a.summary, zk_account_discount(a),
               zk_row_version(a.xmin)
          FROM accounts a
         WHERE a.isdelete = 0
           AND ("AccountsSelect"."number" IS NULL OR a.id = "AccountsSelect"."number")
         ORDER BY a.id;
END
$$;
COMMENT ON FUNCTION "AccountsSelect"(integer) IS
    'The accounts not deleted, in number order, or only the account number (no row when it is unknown or deleted). haspassword is true once a password is set; the password and the security codes themselves are never returned. discount is the percent off the price of time the account buys now (zk_account_discount); version is the row''s, which the accounts window gives back with its changes. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "AccountsCodesSelect"("number" integer)
RETURNS TABLE (seccodes text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_codes text;
BEGIN
    PERFORM zk_require_account_manager('read the security codes of');
    PERFORM zk_require_value("AccountsCodesSelect"."number", 'number');
    SELECT a.seccodes INTO v_codes FROM accounts a WHERE a.id = "AccountsCodesSelect"."number" AND a.isdelete = 0;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'account % does not exist', "AccountsCodesSelect"."number"
            USING ERRCODE = 'P0002';
    END IF;
    RETURN QUERY SELECT v_codes;
END
$$;
COMMENT ON FUNCTION "AccountsCodesSelect"(integer) IS
    'The twenty security codes of the account number as one text of 80 digits, code 1 first, for the card the customer is given. Management logins only (42501). P0002 for an unknown or deleted account; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsNew"("seccodes" text)
RETURNS TABLE (id integer)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_codes text;
    v_id    integer;
BEGIN
    PERFORM zk_require_account_manager('create');
    v_codes := zk_require_seccodes("AccountsNew"."seccodes");

    INSERT INTO accounts (seccodes) VALUES (v_codes) RETURNING accounts.id INTO v_id;
    RETURN QUERY SELECT v_id;
END
$$;
COMMENT ON FUNCTION "AccountsNew"(text) IS
    'Creates an account, enabled and not blocked, with balance 0, no name or password, and the security codes seccodes (exactly 80 digits, else 22023); returns its number in id. Management logins only (42501). 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsUpdate"("id" integer, "name" text, "password" text, "email" text, "phone" text,
                                 "isenabled" integer, "isblocked" integer, "isprivileged" integer,
                                 "privilegedDiscount" integer, "zeroBalance" numeric, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_name     text := coalesce("AccountsUpdate"."name", '');
    v_password text := coalesce("AccountsUpdate"."password", '');
    v_enabled  smallint;
    v_blocked  smallint;
    v_priv     smallint;
    v_discount integer;
    v_zero     numeric;
    v_acc      accounts%ROWTYPE;
BEGIN
    PERFORM zk_require_account_manager('edit');
    v_enabled  := zk_require_flag("AccountsUpdate"."isenabled", 'isenabled');
    v_blocked  := zk_require_flag("AccountsUpdate"."isblocked", 'isblocked');
    v_priv     := zk_require_flag("AccountsUpdate"."isprivileged", 'isprivileged');
    v_discount := zk_require_value("AccountsUpdate"."privilegedDiscount", 'privilegedDiscount');
    v_zero     := zk_require_money("AccountsUpdate"."zeroBalance", 'zeroBalance', 'signed');
    IF v_discount NOT BETWEEN 0 AND 100 THEN
        RAISE EXCEPTION 'invalid value for parameter "privilegedDiscount": % (expected 0 to 100)', v_discount
            USING ERRCODE = '22023';
    END IF;
    -- Empty keeps the stored hash. Anything else must be a hash, so that a
    -- server that forgot to hash is refused instead of storing the password.
    IF v_password <> '' AND NOT zk_is_password_hash(v_password) THEN
        RAISE EXCEPTION 'invalid value for parameter "password": not an Argon2id hash string'
            USING ERRCODE = '22023';
    END IF;

    v_acc := zk_account_as_shown("AccountsUpdate"."id", "AccountsUpdate"."version");
    -- Customers log on by name and the club client does not tell Alex from
    -- alex; letters outside A-Z are compared as they are.
    IF v_name <> '' AND EXISTS (
            SELECT 1 FROM accounts a
             WHERE a.isdelete = 0 AND a.name <> '' AND a.id <> v_acc.id
               AND translate(a.name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')
                 = translate(v_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')) THEN
        RAISE EXCEPTION 'an account named "%" already exists', v_name
            USING ERRCODE = '23505';
    END IF;

    UPDATE accounts a
       SET name = v_name,
           password = CASE WHEN v_password = '' THEN a.password ELSE v_password END,
           email = coalesce("AccountsUpdate"."email", ''),
           phone = coalesce("AccountsUpdate"."phone", ''),
           isenabled = (v_enabled = 1),
           isblocked = (v_blocked = 1),
           isprivileged = (v_priv = 1),
           privilegeddiscount = v_discount,
           zerobalance = round(v_zero, 4)
     WHERE a.id = v_acc.id;
END
$$;
COMMENT ON FUNCTION "AccountsUpdate"(integer, text, text, text, text, integer, integer, integer, integer, numeric, bigint) IS
    'Sets name, password, email, phone, the 0/1 flags isenabled, isblocked and isprivileged, privilegedDiscount (0 to 100) and zeroBalance (may be negative) of the account id; balance, summary and codes stay. password is an Argon2id hash string ($argon2id$v=..$m=..,t=..,p=..$salt$hash) or empty, which keeps the stored one; anything else is refused (22023). A name another account not deleted has, with A-Z read as a-z, is refused (23505). NULL texts count as empty. version is the account''s as AccountsSelect returned it: ZK005 when it changed since (nothing is written). Management logins only (42501). P0002 for an unknown or deleted account; 22023 for a bad flag, discount or zeroBalance; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsDelete"("number" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_acc accounts%ROWTYPE;
BEGIN
    PERFORM zk_require_account_manager('delete');
    v_acc := zk_account_as_shown("AccountsDelete"."number", "AccountsDelete"."version");
    -- the row stays for the sessions and movements that name it
    UPDATE accounts a SET isdelete = 1 WHERE a.id = v_acc.id;
END
$$;
COMMENT ON FUNCTION "AccountsDelete"(integer, bigint) IS
    'Marks the account number deleted: it leaves AccountsSelect and can start no session, and its name is free again. A session it paid for still gets its unspent money back at the stop. Management logins only (42501). P0002 for an unknown or already deleted account; ZK005 when it changed since it was read at version; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsUpdateCodes"("number" integer, "seccodes" text, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_codes text;
    v_acc   accounts%ROWTYPE;
BEGIN
    PERFORM zk_require_account_manager('renew the codes of');
    v_codes := zk_require_seccodes("AccountsUpdateCodes"."seccodes");
    v_acc := zk_account_as_shown("AccountsUpdateCodes"."number", "AccountsUpdateCodes"."version");
    UPDATE accounts a SET seccodes = v_codes WHERE a.id = v_acc.id;
END
$$;
COMMENT ON FUNCTION "AccountsUpdateCodes"(integer, text, bigint) IS
    'Replaces the security codes of the account number with seccodes (exactly 80 digits, else 22023). Management logins only (42501). P0002 for an unknown or deleted account; ZK005 when it changed since it was read at version; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsUnblock"("number" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_acc accounts%ROWTYPE;
BEGIN
    PERFORM zk_require_account_writer();
    v_acc := zk_account_as_shown("AccountsUnblock"."number", "AccountsUnblock"."version");
    -- the desk only lifts a temporary block; an account the management
    -- switched off stays the management's to switch on
    IF NOT v_acc.isenabled AND zk_caller_group() <> 3 THEN
        RAISE EXCEPTION 'permission denied: account % is switched off; only the management may unblock it', v_acc.id
            USING ERRCODE = '42501';
    END IF;
    UPDATE accounts a SET isblocked = false WHERE a.id = v_acc.id;
END
$$;
COMMENT ON FUNCTION "AccountsUnblock"(integer, bigint) IS
    'Clears the blocked mark of the account number (switched off stays as it is). Management logins, or logins that are no manager and hold fnCompStart, and these only for an account that is not switched off (42501). P0002 for an unknown or deleted account; ZK005 when it changed since it was read at version; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsMoneyPay"("id" integer, "summa" numeric, "moment" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user   integer := zk_caller_id();
    v_summa  numeric;
    v_moment timestamp(0) without time zone;
    v_acc    accounts%ROWTYPE;
BEGIN
    PERFORM zk_require_account_writer();
    v_summa  := zk_require_money("AccountsMoneyPay"."summa", 'summa', 'positive');
    v_moment := zk_require_money_moment("AccountsMoneyPay"."moment", 'moment');
    v_acc := zk_lock_account("AccountsMoneyPay"."id", false);
    PERFORM zk_account_move(v_acc.id, v_summa, 'pay', NULL, v_moment, v_user);
END
$$;
COMMENT ON FUNCTION "AccountsMoneyPay"(integer, numeric, timestamp without time zone) IS
    'Money paid in at the desk: adds summa (above 0, at most 1e9, four places) to the balance and to the summary of the account id and records a movement of kind pay at moment. A switched-off or blocked account takes money too. Management logins, or logins that are no manager and hold fnCompStart (42501). P0002 for an unknown or deleted account; 22023 for a bad summa; 22004 for NULL. ZK002 for a login outside the management group when moment lies further from the database''s clock than MomentToleranceMinutes.';
GO

CREATE OR REPLACE FUNCTION "AccountsMoneyReturn"("id" integer, "summa" numeric, "moment" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user   integer := zk_caller_id();
    v_summa  numeric;
    v_moment timestamp(0) without time zone;
    v_acc    accounts%ROWTYPE;
BEGIN
    PERFORM zk_require_account_manager('pay money back from');
    v_summa  := zk_require_money("AccountsMoneyReturn"."summa", 'summa', 'positive');
    v_moment := zk_require_money_moment("AccountsMoneyReturn"."moment", 'moment');
    v_acc := zk_lock_account("AccountsMoneyReturn"."id", false);
    -- only money that is there goes back: the credit a negative
    -- zerobalance gives is for time, not cash
    IF v_acc.balance - v_summa < 0 THEN
        RAISE EXCEPTION 'account % holds %, less than the % asked back', v_acc.id, v_acc.balance, v_summa
            USING ERRCODE = '22023';
    END IF;
    PERFORM zk_account_move(v_acc.id, -v_summa, 'return', NULL, v_moment, v_user);
END
$$;
COMMENT ON FUNCTION "AccountsMoneyReturn"(integer, numeric, timestamp without time zone) IS
    'Money paid back at the desk: takes summa (above 0, at most 1e9, four places) off the balance of the account id, never below 0, and records a movement of kind return at moment; the summary stays. Management logins only (42501). P0002 for an unknown or deleted account; 22023 for a bad summa or one above the balance; 22004 for NULL. ZK002 for a login outside the management group when moment lies further from the database''s clock than MomentToleranceMinutes.';
GO

CREATE OR REPLACE FUNCTION zk_require_discount_row(val_summary numeric, val_discount integer, except_id integer)
RETURNS numeric
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_summary numeric;
BEGIN
    v_summary := zk_require_money(val_summary, 'summary', 'not_negative');
    PERFORM zk_require_value(val_discount, 'discount');
    IF val_discount NOT BETWEEN 0 AND 100 THEN
        RAISE EXCEPTION 'invalid value for parameter "discount": % (expected 0 to 100)', val_discount
            USING ERRCODE = '22023';
    END IF;
    IF EXISTS (SELECT 1 FROM accountsdiscount d
                WHERE (d.summary = v_summary OR d.discount = val_discount)
                  AND d.id IS DISTINCT FROM except_id) THEN
        RAISE EXCEPTION 'the discount table already has a row with the summary % or the discount %', v_summary, val_discount
            USING ERRCODE = '23505';
    END IF;
    RETURN v_summary;
END
$$;
COMMENT ON FUNCTION zk_require_discount_row(numeric, integer, integer) IS
    'Returns val_summary rounded to four places. 22004 for NULL; 22023 for a summary outside 0 to 1e9 or NaN, or a discount outside 0 to 100; 23505 when a row other than except_id has that summary or that discount.';
GO

CREATE OR REPLACE FUNCTION "AccountsDiscountSelect"()
RETURNS TABLE (id integer, summary numeric, discount integer, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT d.id, d.summary, d.discount, zk_row_version(d.xmin)
          FROM accountsdiscount d
         ORDER BY d.summary;
END
$$;
COMMENT ON FUNCTION "AccountsDiscountSelect"() IS
    'The discount table in summary order: id, summary (the accumulated total from which the row applies), discount in percent and the row''s version. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "AccountsDiscountInsert"("summary" numeric, "discount" integer)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_summary numeric;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    -- one change of the table at a time, so that the duplicate checks hold
    LOCK TABLE accountsdiscount IN SHARE ROW EXCLUSIVE MODE;
    v_summary := zk_require_discount_row("AccountsDiscountInsert"."summary", "AccountsDiscountInsert"."discount", NULL);
    INSERT INTO accountsdiscount (summary, discount) VALUES (v_summary, "AccountsDiscountInsert"."discount");
END
$$;
COMMENT ON FUNCTION "AccountsDiscountInsert"(numeric, integer) IS
    'Requires fnBossOptions. Adds the discount row summary (0 to 1e9, four places) -> discount (0 to 100 percent). 23505 when a row has that summary or that discount; 22023 for values out of range; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsDiscountUpdate"("id" integer, "summary" numeric, "discount" integer,
                                                    "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_summary numeric;
    v_xmin    xid;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    LOCK TABLE accountsdiscount IN SHARE ROW EXCLUSIVE MODE;
    SELECT d.xmin INTO v_xmin FROM accountsdiscount d WHERE d.id = "AccountsDiscountUpdate"."id";
    IF NOT FOUND THEN
        RAISE EXCEPTION 'discount row % does not exist', coalesce("AccountsDiscountUpdate"."id"::text, 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
    PERFORM zk_require_version(format('discount row %s', "AccountsDiscountUpdate"."id"), v_xmin,
                               "AccountsDiscountUpdate"."version");
    v_summary := zk_require_discount_row("AccountsDiscountUpdate"."summary", "AccountsDiscountUpdate"."discount",
                                         "AccountsDiscountUpdate"."id");
    UPDATE accountsdiscount d
       SET summary = v_summary, discount = "AccountsDiscountUpdate"."discount"
     WHERE d.id = "AccountsDiscountUpdate"."id";
END
$$;
COMMENT ON FUNCTION "AccountsDiscountUpdate"(integer, numeric, integer, bigint) IS
    'Requires fnBossOptions. Sets the summary (0 to 1e9, four places) and discount (0 to 100) of the discount row id. version is the row''s as AccountsDiscountSelect returned it: ZK005 when it changed since (nothing is written). P0002 for an unknown row; 23505 when another row has that summary or that discount; 22023 for values out of range; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsDiscountDelete"("summary" numeric, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_id   integer;
    v_xmin xid;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    PERFORM zk_require_value("AccountsDiscountDelete"."summary", 'summary');
    SELECT d.id, d.xmin INTO v_id, v_xmin FROM accountsdiscount d
     WHERE d.summary = round("AccountsDiscountDelete"."summary", 4)
       FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'the discount table has no row with the summary %', "AccountsDiscountDelete"."summary"
            USING ERRCODE = 'P0002';
    END IF;
    PERFORM zk_require_version(format('discount row %s', v_id), v_xmin, "AccountsDiscountDelete"."version");
    DELETE FROM accountsdiscount d WHERE d.id = v_id;
END
$$;
COMMENT ON FUNCTION "AccountsDiscountDelete"(numeric, bigint) IS
    'Requires fnBossOptions. Deletes the discount row whose summary is summary (compared to four places). version is the row''s as AccountsDiscountSelect returned it: ZK005 when it changed since (nothing is deleted). P0002 when there is none; 22004 for NULL.';
GO

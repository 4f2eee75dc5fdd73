-- Every amount of money in the tables is a finite number of at most 1e9 in
-- size, so that no function that forgets the money rule can store NaN (which
-- PostgreSQL takes as equal to itself, so a check of a total against NaN
-- would pass) or a sum that no till ever held. Running totals (an account's
-- balance and the sum of its top-ups) only have to be finite: they grow over
-- the years. The type already keeps four places. A database that holds such
-- a row refuses the upgrade and names it.

DO $$
DECLARE
    c       record;
    v_count bigint;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('accounts', 'balance', 1e14), ('accounts', 'summary', 1e14),
            ('accounts', 'zerobalance', 1e9), ('accountsdiscount', 'summary', 1e9),
            ('accountsmoney', 'summa', 1e9), ('accountsmoney', 'balance', 1e14),
            ('tarifs', 'roundmoney', 1e9), ('tarifsvariants', 'cost', 1e9),
            ('sessions', 'payed', 1e9), ('sessions', 'cost', 1e9), ('sessionsadd', 'money', 1e9),
            ('servicesbase', 'price', 1e9), ('servicessold', 'price', 1e9),
            ('servicessold', 'summa', 1e9), ('shifts', 'summa', 1e9)
        ) AS t(tab, col, most)
    LOOP
        EXECUTE format('SELECT count(*) FROM %I WHERE %I = ''NaN''::numeric OR abs(%I) > %s',
                       c.tab, c.col, c.col, c.most)
            INTO v_count;
        IF v_count > 0 THEN
            RAISE EXCEPTION 'the table % holds % row(s) whose % is no amount of money (NaN or above % in size); correct them and upgrade again',
                c.tab, v_count, c.col, c.most
                USING ERRCODE = '23514';
        END IF;
        EXECUTE format('ALTER TABLE %I ADD CONSTRAINT %I CHECK (%I <> ''NaN''::numeric AND abs(%I) <= %s)',
                       c.tab, c.tab || '_' || c.col || '_money', c.col, c.col, c.most);
    END LOOP;
END
$$;
GO

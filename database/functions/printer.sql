-- The print log: whatever watches the printers writes one row per print job,
-- and the desk's server has the rows newer than the store key PrinterScanId
-- charged to the sessions of the computers that printed them.
--
-- On Linux the print feeder (tools/zkprintfeed) follows the print server's
-- page log and writes the rows through PrintLogFeed, as a login of the role
-- zk_printfeed, which may do nothing else.

CREATE OR REPLACE FUNCTION "PrinterCharge"()
RETURNS TABLE (id integer, ip text, printer text, ppages integer, "idComp" integer, "idSessions" integer)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user    integer := zk_caller_id();
    v_scanned text;
    v_last    integer := 0;
    v_job     record;
    v_comp    integer;
    v_session integer;
    v_charged bigint;
BEGIN
    PERFORM zk_require_not_manager('print jobs');
    PERFORM zk_require_right('fnCompStart');
    -- The pointer's row is held until the commit: a second desk waits and
    -- then starts after the jobs this one charged, and a crash rolls the
    -- charges and the pointer back together.
    INSERT INTO registry (key, value) VALUES ('PrinterScanId', '0') ON CONFLICT (key) DO NOTHING;
    SELECT r.value INTO v_scanned FROM registry r WHERE r.key = 'PrinterScanId' FOR UPDATE;
    IF v_scanned ~ '^[0-9]{1,9}$' THEN
        v_last := v_scanned::integer;
    END IF;

    -- a log that grew while printer control was off is worked off a part
    -- at a time, the rest on the next calls
    FOR v_job IN
        SELECT p.id, p.ip, p.printer, greatest(coalesce(p.ppages, 0), 0) AS pages
          FROM printlog p
         WHERE p.id > v_last
         ORDER BY p.id
         LIMIT 500
    LOOP
        -- the computer is known by its address; names are never looked up
        SELECT c.id INTO v_comp FROM computers c
         WHERE c.isdelete = 0 AND c.ipaddress = regexp_replace(btrim(v_job.ip), '^\\\\', '');
        v_session := NULL;
        IF v_comp IS NOT NULL THEN
            SELECT a.idsessions INTO v_session
              FROM sessionsadd a JOIN sessions s ON s.id = a.idsessions
             WHERE a.idcomputers = v_comp AND a.closed = 0 AND s.stopped = 0
               AND tsrange(a.moment, a.stop, '[)') @> localtimestamp(0)
             ORDER BY a.moment DESC LIMIT 1
               FOR UPDATE OF s;
        END IF;
        IF v_session IS NOT NULL AND v_job.pages > 0 THEN
            INSERT INTO sessionsusage (idsessions, printed, printjob, operator)
            VALUES (v_session, v_job.pages, v_job.id, v_user)
            ON CONFLICT (printjob) DO NOTHING;
            GET DIAGNOSTICS v_charged = ROW_COUNT;
            IF v_charged = 1 THEN
                UPDATE sessions s SET printed = s.printed + v_job.pages WHERE s.id = v_session;
            ELSE
                v_session := NULL;
            END IF;
        END IF;
        v_last := v_job.id;
        id := v_job.id;
        ip := v_job.ip;
        printer := v_job.printer;
        ppages := v_job.pages;
        "idComp" := v_comp;
        "idSessions" := v_session;
        RETURN NEXT;
    END LOOP;
    UPDATE registry r SET value = v_last::text WHERE r.key = 'PrinterScanId';
END
$$;
COMMENT ON FUNCTION "PrinterCharge"() IS
    'Requires fnCompStart; 42501 for managers. Charges the print jobs after the store key PrinterScanId (at most 500, oldest first) and moves the key to the last of them, in one transaction: each job''s pages go to the session running now on the computer whose address the job names (a leading \\ ignored; no name is resolved), once per job (sessionsusage). Returns the jobs: id, ip, printer, ppages, the computer''s id (NULL when no computer has that address) and the session charged (NULL when none ran there or the job was charged before).';
GO

CREATE OR REPLACE FUNCTION "PrintLogFeed"("host" text, "printer" text, "document" text,
                                          "job" integer, "page" text, "copies" integer,
                                          "moment" timestamp with time zone)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_host    text := btrim(zk_require_value("PrintLogFeed"."host", 'host'));
    v_printer text := zk_require_value("PrintLogFeed"."printer", 'printer');
    v_job     integer := zk_require_value("PrintLogFeed"."job", 'job');
    v_page    text := zk_require_value("PrintLogFeed"."page", 'page');
    v_copies  integer := zk_require_value("PrintLogFeed"."copies", 'copies');
    v_moment  timestamp(0) without time zone :=
                  date_trunc('second', zk_require_value("PrintLogFeed"."moment", 'moment'))::timestamp;
    v_pages   integer;
    v_id      integer;
BEGIN
    IF NOT pg_catalog.pg_has_role(session_user, 'zk_printfeed', 'MEMBER') THEN
        RAISE EXCEPTION 'permission denied: login "%" is no print feeder', session_user
            USING ERRCODE = '42501';
    END IF;
    IF v_host = '' OR v_host = '-' THEN
        RAISE EXCEPTION 'invalid value for parameter "host": the job names no computer'
            USING ERRCODE = '22023';
    END IF;
    -- the print server's own rule for printer names, which keeps quotes and
    -- separators out of everything that shows them
    IF v_printer !~ '^[^[:space:][:cntrl:]/\\?#''"]{1,127}$' THEN
        RAISE EXCEPTION 'invalid value for parameter "printer": "%" is no printer name', left(v_printer, 200)
            USING ERRCODE = '22023';
    END IF;
    IF v_job < 1 THEN
        RAISE EXCEPTION 'invalid value for parameter "job": %', v_job
            USING ERRCODE = '22023';
    END IF;
    IF v_page !~ '^(total|[0-9]{1,9})$' THEN
        RAISE EXCEPTION 'invalid value for parameter "page": "%" is neither a page number nor total', left(v_page, 200)
            USING ERRCODE = '22023';
    END IF;
    IF v_copies NOT BETWEEN 0 AND 100000 THEN
        RAISE EXCEPTION 'invalid value for parameter "copies": %', v_copies
            USING ERRCODE = '22023';
    END IF;

    v_pages := v_copies;
    IF v_page = 'total' THEN
        -- a job whose pages were logged one by one is charged for them
        -- already; its total adds only what they missed
        SELECT v_copies - coalesce(sum(p.ppages), 0)::integer INTO v_pages
          FROM printlog p
         WHERE p.printer = v_printer AND p.feedjob = v_job AND p.feedpage <> 'total'
           AND p.moment BETWEEN v_moment - interval '1 day' AND v_moment;
    END IF;
    IF v_pages <= 0 THEN
        RETURN NULL;
    END IF;

    INSERT INTO printlog (moment, ip, printer, document, ppages, feedjob, feedpage)
    VALUES (v_moment, left(v_host, 255), v_printer, left(coalesce("PrintLogFeed"."document", ''), 255),
            v_pages, v_job, v_page)
    ON CONFLICT (printer, feedjob, feedpage, moment) WHERE feedjob IS NOT NULL DO NOTHING
    RETURNING id INTO v_id;
    RETURN v_id;
END
$$;
COMMENT ON FUNCTION "PrintLogFeed"(text, text, text, integer, text, integer, timestamp with time zone) IS
    'Writes one line of the print server''s page log as a print job: the job of printer number job, printed from host, page (a page number, or total for the whole job) in copies copies, logged at moment. Returns the new row''s id, or NULL when the line was written before or charges no page (a total that the job''s page lines already cover). Only a login of the role zk_printfeed (42501); 22023 for a blank host, a printer name with blanks, quotes, slashes, ? or #, a job below 1, another page text or copies outside 0 to 100000; 22004 for NULL.';
GO

-- The grant that zz_grants.sql gives the club's groups does not reach the
-- feeder's role, which is no club group.
GRANT EXECUTE ON FUNCTION "PrintLogFeed"(text, text, text, integer, text, integer, timestamp with time zone) TO zk_printfeed;
GO

CREATE OR REPLACE FUNCTION zk_bootstrap_printfeed(login_name text, password text)
RETURNS void
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_check_login_name(login_name);
    IF EXISTS (SELECT 1 FROM users u WHERE u.name = login_name) THEN
        RAISE EXCEPTION 'permission denied: "%" is a club login and cannot feed the print log', login_name
            USING ERRCODE = '42501';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles r
                WHERE r.rolname = login_name
                  AND (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls)) THEN
        RAISE EXCEPTION 'permission denied: role "%" has administrative attributes', login_name
            USING ERRCODE = '42501';
    END IF;
    PERFORM zk_set_password(login_name, password,
                            NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = login_name));
    EXECUTE format('GRANT zk_printfeed TO %I', login_name);
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO zk_printfeed', current_database());
END
$$;
COMMENT ON FUNCTION zk_bootstrap_printfeed(text, text) IS
    'For the set-up scripts, run by a superuser: makes login_name the print feeder''s login with the password (creating the role or setting its password), a member of zk_printfeed, which may connect to this database. 42501 for a club login or a role with administrative attributes. Granted to nobody.';
GO

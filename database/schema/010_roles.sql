-- Roles and the ground rules of access.
--
-- Roles live in the cluster, not in the database, and several club databases
-- (test databases above all) may share one cluster: every role is created
-- only when it is missing, and a concurrent install that wins the race is
-- not an error.
--
-- zk_owner owns every table and function and is nobody's login. The three
-- group roles carry only CONNECT and EXECUTE on the API functions; what a
-- login may really do is decided inside the functions, from the users and
-- functions tables of this database.

DO $$
DECLARE
    r      text;
    v_role pg_catalog.pg_roles%ROWTYPE;
BEGIN
    FOREACH r IN ARRAY ARRAY['zk_owner', 'zk_staff', 'zk_technical', 'zk_management'] LOOP
        BEGIN
            EXECUTE format('CREATE ROLE %I NOLOGIN', r);
        EXCEPTION WHEN duplicate_object OR unique_violation THEN
            NULL;
        END;
        -- Put the attributes right when the role came from elsewhere, but
        -- leave a correct role alone: concurrent installs would otherwise
        -- update the same catalog row. zk_owner needs CREATEROLE because
        -- the users page creates logins, sets their passwords and grants
        -- them their group.
        SELECT * INTO v_role FROM pg_catalog.pg_roles WHERE rolname = r;
        IF v_role.rolcanlogin OR v_role.rolsuper OR v_role.rolcreatedb OR v_role.rolreplication
           OR v_role.rolbypassrls OR v_role.rolcreaterole <> (r = 'zk_owner') THEN
            EXECUTE format('ALTER ROLE %I WITH NOLOGIN NOSUPERUSER NOCREATEDB NOREPLICATION NOBYPASSRLS %s',
                           r, CASE WHEN r = 'zk_owner' THEN 'CREATEROLE' ELSE 'NOCREATEROLE' END);
        END IF;
    END LOOP;
END
$$;
GO

-- Only the club's groups may connect; nobody but the owner gets temporary
-- tables or anything else on the database.
DO $$
BEGIN
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO zk_staff, zk_technical, zk_management',
                   current_database());
END
$$;
GO

ALTER SCHEMA public OWNER TO zk_owner;
REVOKE ALL ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO zk_staff, zk_technical, zk_management;
GO

-- A function is callable only where zz_grants.sql says so.
ALTER DEFAULT PRIVILEGES FOR ROLE zk_owner REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
GO

-- Everything from here on is created by (and so owned by) zk_owner.
SET ROLE zk_owner;
GO

-- The address check names the parameter it checks, so that the mappings'
-- target and a computer's address are each refused in their own words.

DROP FUNCTION IF EXISTS zk_require_address(text);
GO
